// Two documents written at the same moment on two threads give the same
// texts as written one after the other, and neither changes the separator
// that the rest of the process sees. A document's long lists are formatted
// on a second thread as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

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

namespace {

// A face set and an elevation grid whose lists are long enough to be
// formatted on the second thread, with borrowed colors outside 0..1.
void FillLong(TKelVRMLFile& file, std::vector<double>& colors) {
  const int n = 260;  // 67,600 points, just over the two-thread length
  auto* faces = file.AddShape()->GetGeometry();
  faces->SetKind(TVrmlGeometryKind::IndexedFaceSet);
  auto* points = faces->GetCoord()->GetPoint();
  auto* index = faces->GetCoordIndex();
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      points->Add(i * 0.137 - 20, std::sin(i * 0.1) * std::cos(j * 0.07) * 3.5, j * -0.0123);
      if (i < 40 && j + 1 < n) {
        const int a = i * n + j;
        for (int k : {a, a + 1, a + n + 1, -1, a, a + n + 1, a + n, -1}) index->Add(k);
      }
      colors.insert(colors.end(), {i / 299.0, j / 150.0 - 0.5, 0.125});
    }
  faces->GetColor()->GetColor()->Borrow(colors);
  auto* grid = file.AddShape()->GetGeometry();
  grid->SetKind(TVrmlGeometryKind::ElevationGrid);
  grid->XDimension = grid->ZDimension = n;
  auto* heights = grid->GetHeight();
  for (int k = 0; k < n * n; ++k) heights->Add(std::sin(k * 0.001) * 12.5);
}

// Checks the sink contract: pieces of at most kMaxPiece, all on the
// writing thread.
struct CheckingSink : TVrmlSink {
  std::string text;
  std::thread::id writer = std::this_thread::get_id();
  bool piecesFit = true;
  bool oneThread = true;
  std::size_t throwAfter = SIZE_MAX;
  void Write(const char* data, std::size_t size) override {
    piecesFit = piecesFit && size > 0 && size <= kMaxPiece;
    oneThread = oneThread && std::this_thread::get_id() == writer;
    if (text.size() + size > throwAfter) throw std::runtime_error("sink full");
    text.append(data, size);
  }
};

}  // namespace

// Long lists formatted by both threads come out as one thread writes them,
// in every encoding and at short and long precisions, handed on in order in
// pieces the sink takes, on the caller's thread.
TEST(ThreadedWriting, LongListsOnTwoThreadsGiveTheSameText) {
  TKelVRMLFile file;
  std::vector<double> colors;
  FillLong(file, colors);
  struct Case {
    TVrmlEncoding encoding;
    int precision;
  };
  for (const Case c : {Case{TVrmlEncoding::Vrml2, 2}, Case{TVrmlEncoding::X3dXml, 17}}) {
    TVrmlWriteOptions one;
    one.Encoding = c.encoding;
    one.Precision = c.precision;
    one.SecondThread = false;
    const std::string expected = file.GetText(one);
    TVrmlWriteOptions two = one;
    two.SecondThread = true;
    CheckingSink sink;
    file.Save(sink, two);
    ASSERT_EQ(sink.text, expected) << "precision " << c.precision;
    EXPECT_TRUE(sink.piecesFit);
    EXPECT_TRUE(sink.oneThread);
    EXPECT_EQ(file.GetText(two), expected);
  }
}

// A sink that stops the write in the middle of a long list: the exception
// reaches the caller, and the document can be written again at once.
TEST(ThreadedWriting, ASinkThatThrowsStopsTwoThreadWriting) {
  TKelVRMLFile file;
  std::vector<double> colors;
  FillLong(file, colors);
  TVrmlWriteOptions options;
  const std::string expected = file.GetText(options);
  for (std::size_t stop : {std::size_t{100000}, expected.size() - 10}) {
    CheckingSink sink;
    sink.throwAfter = stop;
    EXPECT_THROW(file.Save(sink, options), std::runtime_error);
    EXPECT_EQ(sink.text, expected.substr(0, sink.text.size()));
  }
  EXPECT_EQ(file.GetText(options), expected);
}

// gzip with its second thread: the bytes of one thread, handed on in order
// in pieces the sink takes, on the caller's thread; a sink that throws stops
// it with the thread still at work on a chunk.
TEST(ThreadedWriting, GzipOnTwoThreadsGivesTheBytesOfOne) {
  std::string text;
  for (int i = 0; text.size() < 14 * 1024 * 1024; ++i) text += std::to_string(i * 0.37) + (i % 7 ? " " : "\n");
  auto compress = [&text](TVrmlSink& out, bool secondThread) {
    TVrmlGzipSink gzip(out, 2, secondThread);
    for (std::size_t at = 0; at < text.size(); at += 50000) gzip.Write(text.data() + at, std::min<std::size_t>(50000, text.size() - at));
    gzip.Finish();
  };
  CheckingSink one, two;
  compress(one, false);
  compress(two, true);
  EXPECT_TRUE(two.text == one.text);
  EXPECT_TRUE(two.piecesFit);
  EXPECT_TRUE(two.oneThread);

  CheckingSink full;
  full.throwAfter = one.text.size() / 3;
  EXPECT_THROW(compress(full, true), std::runtime_error);
  EXPECT_EQ(full.text, one.text.substr(0, full.text.size()));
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
