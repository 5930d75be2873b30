#pragma once
// The web page: the scene as X3D XML inside one HTML file that holds its
// viewer too, so that it opens in a browser without the network.

#include <memory>

#include "formats/DocumentWriter.h"

namespace KelVrmlA {

std::unique_ptr<DocumentWriter> MakeHtmlDocumentWriter(const TVrmlWriteOptions& options);

}  // namespace KelVrmlA
