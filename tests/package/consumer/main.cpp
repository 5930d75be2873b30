// A program that uses KelVrmlA as any other project would: writes a small
// scene to standard output.
#include <cstdio>
#include <string>

#include "KelVrmlA/KelVrmlA.h"

// The library's users see its headers and nothing else of its repository.
#if __has_include("f_Main/f_Main.h")
#error "f_Main/ is on the include path"
#endif

int main() {
  KelVrmlA::TKelVRMLFile scene;
  KelVrmlA::TVrmlTransform* lifted = scene.AddTransform();
  lifted->GetTranslation()->SetValue(0, 1.5, 0);
  KelVrmlA::TVrmlShape* ball = lifted->AddShape();
  ball->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(1, 0.5, 0);
  ball->GetGeometry()->SetKind(KelVrmlA::TVrmlGeometryKind::Sphere);

  const std::string text = scene.GetText();
  return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
