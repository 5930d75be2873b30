// kel_page_fixture OUT.html TITLE DEF DESCRIPTION URL TEXT: writes the page
// the browser tests open for texts that could break a page. Two red boxes,
// the left one an Anchor (DEF name, description and url from the arguments),
// the right one an Anchor whose url would run code; a label with TEXT; two
// viewpoints, the first described by DESCRIPTION; a Background side and a
// texture on the web, which the page must not fetch.
#include <cstdio>
#include <exception>
#include <memory>

#include "KelVrmlA/KelVrmlA.h"

using namespace KelVrmlA;

namespace {

TVrmlAnchor* Box(TKelVRMLFile& file, double x) {
  TVrmlAnchor* anchor = file.AddAnchor();
  TVrmlTransform* place = anchor->AddTransform();
  place->GetTranslation()->SetValue(x, 0, 0);
  TVrmlShape* shape = place->AddShape();
  shape->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(1, 0, 0);
  TKelVRMLGeometry* box = shape->GetGeometry();
  box->SetKind(TVrmlGeometryKind::Box);
  box->GetSize()->SetValue(3, 3, 3);
  return anchor;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: kel_page_fixture OUT.html TITLE DEF DESCRIPTION URL TEXT\n");
    return 2;
  }
  try {
    TKelVRMLFile file;
    TVrmlViewpoint* front = file.AddViewpoint();
    front->GetPosition()->SetValue(0, 0, 10);
    front->Description = argv[4];
    TVrmlViewpoint* side = file.AddViewpoint();
    side->GetPosition()->SetValue(10, 0, 0);
    side->GetOrientation()->SetValue(0, 1, 0, 1.5708);
    side->Description = "side";

    TVrmlAnchor* link = Box(file, -2.5);
    link->DefName = argv[3];
    link->Description = argv[4];
    link->GetUrl()->Add(argv[5]);
    Box(file, 2.5)->GetUrl()->Add("javascript:document.title='run'");

    TVrmlTransform* above = file.AddTransform();
    above->GetTranslation()->SetValue(-4, 3, 0);
    TKelVRMLGeometry* label = above->AddShape()->GetGeometry();
    label->SetKind(TVrmlGeometryKind::Text);
    label->DefName = "label";
    label->GetTextFields()->GetString()->Add(argv[6]);

    // Addresses the page must never fetch.
    TVrmlBackground* background = file.AddBackground();
    background->FrontUrl = std::make_unique<TKelVRMLMFString>();
    background->FrontUrl->Add("https://example.org/sky.png");
    TVrmlTransform* below = file.AddTransform();
    below->GetTranslation()->SetValue(0, -4, 0);
    below->AddShape()->GetAppearance()->GetTexture()->Url = "https://example.org/wood.png";

    TVrmlWriteOptions options;
    options.Encoding = TVrmlEncoding::Html;
    options.Title = argv[2];
    file.SaveToFile(argv[1], options);
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kel_page_fixture: %s\n", error.what());
    return 1;
  }
}
