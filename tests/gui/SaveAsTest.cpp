// File > Save As: the shown scene in every form of the library's table, each
// VRML and X3D form read back by tovrmlx3d (view3dscene's parser) as the
// scene the pane shows, each glTF form by the Khronos validator.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "KelVrmlA/KelVrmlA.h"
#include "f_Main/KelMemo.h"
#include "f_Main/SaveForms.h"
#include "f_Main/TextFiles.h"
#include "f_Main/f_Main.h"
#include "vrml_independent_checks.h"

using namespace guitest;
namespace fs = std::filesystem;

namespace {

// A known suffix in the chosen name wins over the filter, whatever its case: SCENE.WRZ stays as it
// is. An unknown one is kept and the filter's suffix added, so my.scene becomes my.scene.x3dv. A
// suffix in a folder's name, as in /a.wrl/scene, does not count.
TEST(SaveForms, TheNameDecidesElseTheFiltersSuffixIsAdded)
{
  struct Case {
    std::string Chosen;
    int Form;
    std::string Saved;
  };
  const Case cases[] = {
      {"/a/scene", 0, "/a/scene.wrl"},       {"/a/scene", 1, "/a/scene.wrl.gz"},
      {"/a/scene", 5, "/a/scene.x3d.gz"},    {"/a/my.scene", 2, "/a/my.scene.x3dv"},
      {"/a/scene.x3d", 0, "/a/scene.x3d"},   {"/a/SCENE.WRZ", 4, "/a/SCENE.WRZ"},
      {"/a.wrl/scene", 3, "/a.wrl/scene.x3dv.gz"},
  };
  for (const Case& c : cases) EXPECT_EQ(PathForForm(c.Chosen, c.Form), c.Saved) << c.Chosen << " " << c.Form;
  // The library reads each filter's form back from the name.
  ASSERT_GE(SaveForms().size(), 6u);
  EXPECT_EQ(SaveForms()[5].Filter, "X3D XML encoding, gzipped (*.x3d.gz *.x3dz)");
  // The saved name alone must be enough to tell the encoding and the compression, so each form's
  // suffix has to lead the library back to that same form.
  for (int form = 0; form < static_cast<int>(SaveForms().size()); ++form) {
    const auto options = KelVrmlA::TVrmlWriteOptions::ForFileName(PathForForm("scene", form));
    EXPECT_EQ(options.Encoding, SaveForms()[form].Encoding) << SaveForms()[form].Filter;
    EXPECT_EQ(options.Gzip, SaveForms()[form].Gzip) << SaveForms()[form].Filter;
  }
}

class SaveAsTest : public testing::Test {
 protected:
  void SetUp() override
  {
    CopySideFiles(folder.Path());
    form.ExeDir = form.SideFileDir = folder.Path();
    // The saved files go into a folder of their own, so that they cannot overwrite the side files
    // the window reads.
    fs::create_directories(folder.Path() + "saved");
  }

  ScratchFolder folder{"save-as"};
  ShownErrors errors;
  TForm2 form;
};

TEST_F(SaveAsTest, EveryFormIsReadBackByTovrmlx3dAsTheShownScene)
{
  // One example built by the program and one sample read from its file.
  for (int id : {12, 101}) {
    SCOPED_TRACE(id);
    Choose(form, id);
    // What the pane shows, as a file: what each form must hold.
    const std::string shown = folder.Write("shown" + std::to_string(id) + ".wrl", form.Memo1->Bytes());
    // The pane's own text goes through the same converter, so each form is compared with what that
    // tool makes of the shown scene rather than with stored results.
    const auto expected = vrml_independent::ConvertWithTovrmlx3d(shown, true);
    ASSERT_EQ(expected.exitStatus, 0) << expected.errorOutput;
    const auto expectedScene = vrml_independent::ReadConvertedScene(expected.output);
    // Without this, two empty results would compare as equal and the test would pass without
    // having checked a scene.
    ASSERT_FALSE(expectedScene.nodeCounts.empty());

    for (int f = 0; f < static_cast<int>(SaveForms().size()); ++f) {
      SCOPED_TRACE(SaveForms()[f].Filter);
      // The name is given without a suffix, so the form's index decides and its suffix is added.
      const std::string path = form.SaveSceneAs(folder.Path() + "saved/scene" + std::to_string(id), f);
      EXPECT_EQ(path, folder.Path() + "saved/scene" + std::to_string(id) + SaveForms()[f].Suffix);
      if (KelVrmlA::VrmlFormatOf(SaveForms()[f].Encoding).Binary) {
        // glTF: valid, with the sphere's texture found among the side files.
        const auto validated = vrml_independent::RunTool({"node", KELVRML_GLTF_VALIDATOR, path});
        EXPECT_EQ(validated.exitStatus, 0) << validated.output << validated.errorOutput;
        continue;
      }
      if (SaveForms()[f].Encoding == KelVrmlA::TVrmlEncoding::Html) continue;  // a page: its own test below
      const auto converted = vrml_independent::ConvertWithTovrmlx3d(path, true);
      EXPECT_EQ(converted.exitStatus, 0);
      // The converter may have remarks on the shown scene itself, so a form need not be free of
      // messages, but it must bring the same ones.
      EXPECT_EQ(vrml_independent::Tovrmlx3dMessages(converted, path),
                vrml_independent::Tovrmlx3dMessages(expected, shown));
      const auto scene = vrml_independent::ReadConvertedScene(converted.output);
      EXPECT_EQ(scene.nodeCounts, expectedScene.nodeCounts);
      EXPECT_EQ(scene.useCounts, expectedScene.useCounts);
      EXPECT_EQ(scene.sortedLines, expectedScene.sortedLines);
    }
    // The plain VRML form is held to more than the same scene: its bytes are the pane's bytes.
    EXPECT_EQ(ReadFile(folder.Path() + "saved/scene" + std::to_string(id) + ".wrl"), form.Memo1->Bytes());
  }
  EXPECT_EQ(form.LastSaveFolder, folder.Path() + "saved/");
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
}

TEST_F(SaveAsTest, AChangedSampleFileIsSavedAsVrmlOnly)
{
  // The added line is only a VRML comment and leaves the scene alone, yet it is enough for the
  // file to count as changed.
  const std::string changed = ReadFile(folder.Path() + "vrml102.wrl") + "# changed by hand\r\n";
  WriteFile(folder.Path() + "vrml102.wrl", changed);
  Choose(form, 102);
  ASSERT_EQ(form.Memo1->Bytes(), changed);

  EXPECT_EQ(ReadFile(form.SaveSceneAs(folder.Path() + "saved/plain", 0)), changed);
  // The argument list is evaluated first, so the file has been saved before gzip unpacks it.
  const auto unpacked = vrml_independent::RunTool({"gzip", "-dc", form.SaveSceneAs(folder.Path() + "saved/packed", 1)});
  EXPECT_EQ(unpacked.output, changed);
  try {
    form.SaveSceneAs(folder.Path() + "saved/x3d", 4);
    // Reached only when SaveSceneAs did not throw.
    ADD_FAILURE() << "saved as X3D";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Cannot save x3d.x3d as X3D: the shown file is not the sample as this program builds it, so it can be "
              "saved as VRML 2.0 only.");
  }
  // The refusal must leave no file behind, not even an empty one.
  EXPECT_FALSE(Exists(folder.Path() + "saved/x3d.x3d"));
}

TEST_F(SaveAsTest, AWebPageHoldsTheSceneUnderItsCaptionWithTheSpheresTexture)
{
  Choose(form, 2);
  // The iterators and the index worked out from them must belong to one container, so the table is
  // held in a local variable.
  const auto forms = SaveForms();
  // The form is looked up by its filter text, so the test does not depend on its place in the
  // table.
  const auto page = std::find_if(forms.begin(), forms.end(),
                                 [](const TSaveForm& f) { return f.Filter == "Web page (*.html *.htm)"; });
  ASSERT_NE(page, forms.end());
  const std::string path = form.SaveSceneAs(folder.Path() + "saved/page", static_cast<int>(page - forms.begin()));
  EXPECT_EQ(path, folder.Path() + "saved/page.html");
  const std::string text = ReadFile(path);
  EXPECT_NE(text.find("<title>3D graphic</title>"), std::string::npos);
  EXPECT_NE(text.find("data-type=\"image/gif\" data-url=\"kel_logo2.gif\""), std::string::npos);
  // The scene stands in the page as escaped text: "<" is written as "&lt;", while ">" stays as it
  // is.
  EXPECT_NE(text.find("&lt;X3D profile='Immersive' version='3.3'>"), std::string::npos);
  EXPECT_EQ(errors.Messages, std::vector<std::string>{});
}

TEST_F(SaveAsTest, AFolderThatCannotBeWrittenIsReportedWithTheReason)
{
  Choose(form, 2);
  WriteFile(folder.Path() + "plain-file", "");
  try {
    // The name already ends in .x3d, so form 0 adds nothing and the message must name exactly this
    // path.
    form.SaveSceneAs(folder.Path() + "plain-file/scene.x3d", 0);
    ADD_FAILURE() << "saved";
  } catch (const EFCreateError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot create file " + folder.Path() + "plain-file/scene.x3d");
    // The system's reason is kept apart from the message, so that the two can be shown separately.
    EXPECT_EQ(error.Reason(), "Not a directory");
  }
  // A failed save must not be remembered as the last folder used.
  EXPECT_EQ(form.LastSaveFolder, "");
}

}  // namespace
