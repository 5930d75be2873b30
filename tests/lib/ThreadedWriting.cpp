// Two documents written at the same moment on two threads give the same
// texts as written one after the other, and neither changes the separator
// that the rest of the process sees.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "KelVrmlA/KelVrmlA.h"
#include "test_files.h"

using namespace KelVrmlA;

namespace {

void Fill(TKelVRMLFile& file, int seed) {
  auto* geometry = file.AddShape()->GetGeometry();
  geometry->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  auto* points = geometry->GetCoord()->GetPoint();
  for (int i = 0; i < 20000; ++i) points->Add(i * 0.37 + seed, -i * 0.011, seed * 0.5);
  file.AddViewpoint()->FieldOfView = 0.5 + seed;
}

}  // namespace

TEST(ThreadedWriting, ConcurrentDocumentsMatchSequentialAndKeepTheSeparator) {
  DecimalSeparator = ',';
  TKelVRMLFile first, second;
  Fill(first, 1);
  Fill(second, 2);
  const std::string expectedFirst = first.GetText();
  const std::string expectedSecond = second.GetText();
  ASSERT_NE(expectedFirst.find("0.5"), std::string::npos);

  std::string textFirst, textSecond, looseText;
  std::thread a([&] { textFirst = first.GetText(); });
  std::thread b([&] { textSecond = second.GetText(); });
  // A value written outside any document meanwhile keeps the process setting.
  std::thread c([&] {
    for (int i = 0; i < 2000; ++i) looseText = FormatPlain(0.5);
  });
  a.join();
  b.join();
  c.join();

  EXPECT_EQ(textFirst, expectedFirst);
  EXPECT_EQ(textSecond, expectedSecond);
  EXPECT_EQ(looseText, "0,5");
  EXPECT_EQ(DecimalSeparator, ',');
  DecimalSeparator = '.';
}

// A write reads the process-wide settings only when its options are made:
// flipping both while documents are written and saved changes nothing.
TEST(ThreadedWriting, SettingsChangedDuringAWriteDoNotReachIt) {
  TKelVRMLFile first, second;
  Fill(first, 1);
  Fill(second, 2);
  TVrmlWriteOptions options;
  options.LineBreak = "\n";
  options.Precision = 5;
  const std::string expectedFirst = first.GetText(options);
  const std::string expectedSecond = second.GetText(options);
  const test_files::ScratchFolder folder("threads");
  const std::string path = folder / "scene.wrl";

  std::atomic<bool> done = false;
  std::thread flipper([&] {
    for (int i = 0; !done; ++i) {
      VrmlLineBreak = i % 2 ? "\r" : std::string(1000, ' ');
      DecimalSeparator = i % 2 ? ',' : '.';
    }
  });
  std::string textFirst, textSecond;
  std::thread a([&] {
    for (int i = 0; i < 3; ++i) textFirst = first.GetText(options);
  });
  std::thread b([&] {
    for (int i = 0; i < 3; ++i) second.SaveToFile(path, options);
  });
  a.join();
  b.join();
  done = true;
  flipper.join();
  VrmlLineBreak.clear();
  DecimalSeparator = '.';

  EXPECT_EQ(textFirst, expectedFirst);
  EXPECT_EQ(test_files::ReadFile(path), expectedSecond);
}

// glTF files of two documents written at once, colors and letters included
// (the color table and the fonts are made on first use), are the files
// written one after the other.
TEST(ThreadedWriting, ConcurrentGltfFilesMatchSequential) {
  const auto fill = [](TKelVRMLFile& file, int seed) {
    TKelVRMLGeometry* faces = file.AddShape()->GetGeometry();
    faces->SetKind(TVrmlGeometryKind::ElevationGrid);
    faces->XDimension = faces->ZDimension = 50;
    for (int i = 0; i < 2500; ++i) {
      faces->GetHeight()->Add(i % 7 * seed);
      faces->GetColor()->GetColor()->Add(i % 3 / 2.0, 0.5, seed / 4.0);
    }
    TKelVRMLGeometry* label = file.AddShape()->GetGeometry();
    label->SetKind(TVrmlGeometryKind::Text);
    label->GetTextFields()->GetString()->Add(seed == 1 ? "first" : "second");
  };
  TKelVRMLFile first, second;
  fill(first, 1);
  fill(second, 2);
  TVrmlWriteOptions options;
  options.Encoding = TVrmlEncoding::GltfBinary;
  std::string bytesFirst, bytesSecond;
  // Built without FreeType, both refuse the text alike.
  const auto write = [&options](const TKelVRMLFile& file, std::string& bytes) {
    try {
      bytes = file.GetText(options);
    } catch (const EKelVrmlError& error) {
      bytes = error.what();
    }
  };
  std::thread a([&] { write(first, bytesFirst); });
  std::thread b([&] { write(second, bytesSecond); });
  a.join();
  b.join();
  std::string expectedFirst, expectedSecond;
  write(first, expectedFirst);
  write(second, expectedSecond);
  EXPECT_TRUE(bytesFirst == expectedFirst);
  EXPECT_TRUE(bytesSecond == expectedSecond);
}
