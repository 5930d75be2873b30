#pragma once
// The whole KelVrmlA library: build a VRML 2.0 scene in memory and write it.

#include "KelVrmlA/VrmlBindable.h"
#include "KelVrmlA/VrmlCoordColorText.h"
#include "KelVrmlA/VrmlErrors.h"
#include "KelVrmlA/VrmlFields.h"
#include "KelVrmlA/VrmlFile.h"
#include "KelVrmlA/VrmlFormat.h"
#include "KelVrmlA/VrmlFormats.h"
#include "KelVrmlA/VrmlGeometry.h"
#include "KelVrmlA/VrmlGrouping.h"
#include "KelVrmlA/VrmlNode.h"
#include "KelVrmlA/VrmlOptions.h"
#include "KelVrmlA/VrmlSave.h"
#include "KelVrmlA/VrmlShape.h"
#include "KelVrmlA/VrmlSink.h"
#include "KelVrmlA/VrmlValues.h"
