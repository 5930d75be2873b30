// The five jobs of bench/python_jobs.py built through the C++ API from the
// same arrays, writing the same bytes as the module, so that the module's
// cost is measured against the library's own:
//
//   kelvrml_jobs_peer surface|sphere|cloud|trajectories|scene DIR OUT
//
// DIR holds the arrays as raw files (float64 or int64, row by row) and
// sizes.txt, "name count" a line. Prints the CPU time of the process (the
// save's second thread included) from the arrays in memory to the file saved.
#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <span>
#include <string>
#include <vector>

#include "KelVrmlA/KelVrmlA.h"
#include "ThreadSeconds.h"

using namespace KelVrmlA;

namespace {

// Pairs each array name with its element count from sizes.txt, so that Read knows how large a
// vector to make and can hold the file to that size. A missing name or a file of the wrong length
// ends the program with status 2, before a job starts its clock.
class Inputs {
 public:
  // Reading stops at the first pair that does not parse, and a repeated name keeps its last count.
  // If sizes.txt cannot be opened the map stays empty, and the first call of Size reports it.
  explicit Inputs(std::string dir) : dir_(std::move(dir)) {
    std::ifstream sizes(dir_ + "/sizes.txt");
    std::string name;
    long long count = 0;
    while (sizes >> name >> count) sizes_[name] = count;
  }
  long long Size(const std::string& name) const {
    const auto found = sizes_.find(name);
    if (found == sizes_.end()) {
      std::fprintf(stderr, "sizes.txt has no %s\n", name.c_str());
      std::exit(2);
    }
    return found->second;
  }
  // Copies the bytes as they are, so Number must match the file's element type and the machine's
  // byte order.
  template <class Number>
  std::vector<Number> Read(const std::string& name) const {
    std::vector<Number> numbers(static_cast<std::size_t>(Size(name)));
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    in.read(reinterpret_cast<char*>(numbers.data()), static_cast<std::streamsize>(numbers.size() * sizeof(Number)));
    // A short file fails the read, and a long one still has a byte to peek at. A count of 10
    // doubles therefore accepts exactly 80 bytes.
    if (!in || in.peek() != EOF) {
      std::fprintf(stderr, "%s does not hold %zu numbers\n", name.c_str(), numbers.size());
      std::exit(2);
    }
    return numbers;
  }

 private:
  std::string dir_;
  std::map<std::string, long long> sizes_;
};

// An array made during a job, allocated as numpy allocates large arrays:
// aligned to and backed by huge pages where the system has them, so that
// first touching it costs the same on both sides.
template <class Number>
class Buffer {
 public:
  Buffer() = default;
  // The elements start uninitialized, so whoever makes a Buffer must write each one before view()
  // is read.
  explicit Buffer(std::size_t size) : size_(size) {
    constexpr std::size_t kHuge = 2 << 20;
    // Rounds up to whole 2 MiB blocks, as aligned_alloc expects a multiple of the alignment:
    // 300,000 doubles are 2,400,000 bytes and take 4,194,304. The max gives an empty array one
    // block instead of a request for zero bytes.
    const std::size_t bytes = (std::max<std::size_t>(size * sizeof(Number), 1) + kHuge - 1) / kHuge * kHuge;
    data_.reset(static_cast<Number*>(std::aligned_alloc(kHuge, bytes)));
    if (!data_) throw std::bad_alloc();
    // Only advice, so the result is ignored: if the kernel declines, the memory works with
    // ordinary pages.
    madvise(data_.get(), bytes, MADV_HUGEPAGE);
  }
  Number* data() { return data_.get(); }
  Number& operator[](std::size_t i) { return data_[i]; }
  // The span points into this Buffer's memory. Moving the Buffer hands over the same memory, but
  // destroying or reassigning it leaves the span dangling.
  std::span<const Number> view() const { return {data_.get(), size_}; }

 private:
  // Memory from aligned_alloc has to go back through free, not the delete[] that unique_ptr would
  // use by default.
  struct Free {
    void operator()(Number* p) const { std::free(p); }
  };
  std::unique_ptr<Number[], Free> data_;
  std::size_t size_ = 0;
};

// The colors kelvrmla.colormap() gives: `stops` (K colors) at even steps
// from the smallest value to the largest, each row of `rows` written where
// `reversed` puts it.
Buffer<double> Colormap(std::span<const double> values, std::span<const double> stops, std::size_t rows = 1,
                        bool reversed = false) {
  double low = INFINITY, high = -INFINITY;
  for (double v : values) {
    // NaN and infinities must not stretch the range that the finite values share.
    if (!std::isfinite(v)) continue;
    low = std::min(low, v);
    high = std::max(high, v);
  }
  const double span = high - low;
  // The index of the last stop. The blend below reads a stop and its successor, so there must be
  // at least two.
  const std::size_t last = stops.size() / 3 - 1;
  const std::size_t row = values.size() / rows;
  Buffer<double> colors(3 * values.size());
  double* out = colors.data();
  for (std::size_t r = 0; r < rows; ++r) {
    // With 3 rows reversed, output row 0 comes from input row 2. This is the order of
    // RowsReversed, which keeps each color on its own height.
    const double* v = values.data() + (reversed ? rows - 1 - r : r) * row;
    for (std::size_t i = 0; i < row; ++i) {
      // Equal values give a span of 0, and all of them then take the first stop instead of
      // dividing by zero.
      const double fraction = span <= 0 ? 0.0 : std::clamp((v[i] - low) / span, 0.0, 1.0);
      const double position = fraction * static_cast<double>(last);
      // The cap keeps below + 1 inside the stops for the largest value. With 3 stops its position
      // is 2, so below is 1 and weight is 1, which gives exactly the last stop.
      const std::size_t below = std::min(static_cast<std::size_t>(position), last - 1);
      const double weight = position - static_cast<double>(below);
      for (std::size_t c = 0; c < 3; ++c)
        *out++ = stops[3 * below + c] * (1.0 - weight) + stops[3 * (below + 1) + c] * weight;
    }
  }
  return colors;
}

// What add_mesh() and the others do for data with z up: a Transform turned
// -90 degrees about x.
template <class Parent>
TVrmlTransform* TurnedUp(Parent& parent) {
  TVrmlTransform* turned = parent.AddTransform();
  // This takes a point (x, y, z) to (x, z, -y), so data z becomes the scene's y, which is up.
  turned->GetRotation()->SetValue(1, 0, 0, -std::numbers::pi / 2);
  return turned;
}

// Faces (M, 3) as coordIndex.
Buffer<std::int32_t> FaceIndex(std::span<const std::int64_t> faces) {
  // Each triangle needs a fourth entry, the -1 that ends a face: 2 triangles are 6 numbers in and
  // 8 out.
  Buffer<std::int32_t> index(faces.size() / 3 * 4);
  std::int32_t* out = index.data();
  for (std::size_t f = 0; f < faces.size(); f += 3) {
    *out++ = static_cast<std::int32_t>(faces[f]);
    *out++ = static_cast<std::int32_t>(faces[f + 1]);
    *out++ = static_cast<std::int32_t>(faces[f + 2]);
    *out++ = -1;
  }
  return index;
}

// Rows last to first, as an ElevationGrid holds z-up data.
Buffer<double> RowsReversed(std::span<const double> values, std::size_t rows) {
  // The number of values must be a multiple of rows, or the tail of the result would stay
  // unwritten.
  const std::size_t row = values.size() / rows;
  Buffer<double> reversed(values.size());
  for (std::size_t i = 0; i < rows; ++i) std::copy_n(values.data() + (rows - 1 - i) * row, row, reversed.data() + i * row);
  return reversed;
}

// add_surface(z, x=, y=, colors=values) of an even grid with z up.
template <class Parent>
void Surface(Parent& parent, Buffer<double>& keep, Buffer<double>& keepColors, std::span<const double> z,
             std::span<const double> x, std::span<const double> y, double stepX, double stepY,
             std::span<const double> stops) {
  const std::size_t rows = y.size(), cols = x.size();
  // The grid borrows both arrays, so they go into buffers of the caller that must stay untouched
  // until the file is saved.
  keep = RowsReversed(z, rows);
  keepColors = Colormap(z, stops, rows, true);
  TVrmlTransform* place = parent.AddTransform();
  // The last data row comes first in the grid, so the grid's origin lies at minus the last y. With
  // y[0] = 10, 3 rows and a step of 2 that is -14, and the third grid row lands at -14 + 4 = -10,
  // which is -y[0].
  place->GetTranslation()->SetValue(x[0], 0.0, -(0.0 + y[0] + static_cast<double>(rows - 1) * stepY));
  TVrmlShape* shape = place->AddShape();
  shape->GetAppearance()->GetMaterial();
  TKelVRMLGeometry* grid = shape->GetGeometry();
  grid->SetKind(TVrmlGeometryKind::ElevationGrid);
  grid->Solid = false;
  grid->XDimension = static_cast<std::int32_t>(cols);
  grid->ZDimension = static_cast<std::int32_t>(rows);
  grid->XSpacing = stepX;
  grid->ZSpacing = stepY;
  grid->GetHeight()->Borrow(keep.view());
  grid->GetColor()->GetColor()->Borrow(keepColors.view());
  grid->ColorPerVertex = true;
}

// The mean gap: 5 values from 0 to 10 have 4 gaps of 2.5. It needs at least two values, and
// describes the grid only if they are evenly spaced.
double Step(std::span<const double> values) { return (values.back() - values.front()) / double(values.size() - 1); }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s surface|sphere|cloud|trajectories|scene DIR OUT\n", argv[0]);
    return 2;
  }
  const std::string job = argv[1];
  const Inputs in(argv[2]);
  const char* out = argv[3];
  // Both color tables are read for every job, so DIR must hold them even where the job uses
  // neither.
  const std::vector<double> viridis = in.Read<double>("viridis.f64");
  const std::vector<double> terrain = in.Read<double>("terrain.f64");
  // Every array the jobs read, loaded before the clock starts.
  std::map<std::string, std::vector<double>> reals;
  std::map<std::string, std::vector<std::int64_t>> ints;
  // The file names are the map keys. The jobs look arrays up with operator[], which would quietly
  // insert an empty vector for a name not loaded here.
  const auto load = [&](std::initializer_list<const char*> realNames, std::initializer_list<const char*> intNames) {
    for (const char* name : realNames) reals[name] = in.Read<double>(name);
    for (const char* name : intNames) ints[name] = in.Read<std::int64_t>(name);
  };
  if (job == "surface") load({"surface_z.f64", "surface_x.f64", "surface_y.f64"}, {});
  if (job == "sphere") load({"sphere_v.f64", "sphere_rgb.f64"}, {"sphere_f.i64"});
  if (job == "cloud") load({"cloud_p.f64", "cloud_values.f64"}, {});
  if (job == "trajectories") load({"tracks.f64"}, {});
  if (job == "scene") load({"scene_z.f64", "scene_p.f64", "sphere_v.f64"}, {"sphere_f.i64"});
  // Each known job loads at least one real array, so an empty map means that no name matched. A
  // new job with integer arrays alone would be refused here.
  if (reals.empty()) {
    std::fprintf(stderr, "no job %s\n", job.c_str());
    return 2;
  }

  const double start = bench::ProcessSeconds();
  TKelVRMLFile file;
  // Arrays the document reads in place, made during the job.
  Buffer<double> made, madeColors;
  // Declared in main and not in a job's branch, because SaveToFile reads the borrowed arrays after
  // the branch has ended.
  Buffer<std::int32_t> index;
  if (job == "surface") {
    const auto& x = reals["surface_x.f64"];
    const auto& y = reals["surface_y.f64"];
    Surface(file, made, madeColors, reals["surface_z.f64"], x, y, Step(x), Step(y), viridis);
  } else if (job == "sphere") {
    TVrmlShape* shape = TurnedUp(file)->AddShape();
    shape->GetAppearance()->GetMaterial();
    TKelVRMLGeometry* mesh = shape->GetGeometry();
    mesh->SetKind(TVrmlGeometryKind::IndexedFaceSet);
    mesh->Solid = false;
    mesh->GetCoord()->GetPoint()->Borrow(reals["sphere_v.f64"]);
    index = FaceIndex(ints["sphere_f.i64"]);
    mesh->GetCoordIndex()->Borrow(index.view());
    mesh->GetColor()->GetColor()->Borrow(reals["sphere_rgb.f64"]);
    mesh->ColorPerVertex = true;
  } else if (job == "cloud") {
    // The points keep their order, since the Transform does the turning, so the colors are not
    // reversed either.
    madeColors = Colormap(reals["cloud_values.f64"], viridis);
    TKelVRMLGeometry* cloud = TurnedUp(file)->AddShape()->GetGeometry();
    cloud->SetKind(TVrmlGeometryKind::PointSet);
    cloud->GetCoord()->GetPoint()->Borrow(reals["cloud_p.f64"]);
    cloud->GetColor()->GetColor()->Borrow(madeColors.view());
  } else if (job == "trajectories") {
    const auto& tracks = reals["tracks.f64"];
    const auto lines = static_cast<std::size_t>(in.Size("tracks_lines"));
    // All tracks have the same number of points: 600 numbers in 2 lines make 100 points of 3
    // coordinates each.
    const std::size_t length = tracks.size() / 3 / lines;
    // Coloring the line numbers spreads the tracks evenly over the map; 3 lines fall at 0, 0.5 and
    // 1. Colormap returns new values, so this vector need not outlive the branch.
    std::vector<double> order(lines);
    for (std::size_t i = 0; i < lines; ++i) order[i] = static_cast<double>(i);
    madeColors = Colormap(order, viridis);
    // One more entry a line than it has points, for the -1 that ends each polyline.
    index = Buffer<std::int32_t>(lines * (length + 1));
    std::int32_t* next = index.data();
    for (std::size_t l = 0; l < lines; ++l) {
      for (std::size_t p = 0; p < length; ++p) *next++ = static_cast<std::int32_t>(l * length + p);
      *next++ = -1;
    }
    TKelVRMLGeometry* paths = TurnedUp(file)->AddShape()->GetGeometry();
    paths->SetKind(TVrmlGeometryKind::IndexedLineSet);
    paths->GetCoord()->GetPoint()->Borrow(tracks);
    paths->GetCoordIndex()->Borrow(index.view());
    paths->GetColor()->GetColor()->Borrow(madeColors.view());
    // There is one color a line, far fewer than the points, so the colors must be applied by
    // polyline.
    paths->ColorPerVertex = false;
    for (std::size_t l = 0; l < lines; ++l) {
      // The last point of track l: with 100 points a track, track 0 ends at tracks[297].
      const double* end = &tracks[3 * ((l + 1) * length - 1)];
      TVrmlTransform* place = file.AddTransform();
      // The label hangs directly under the file, outside the turned Transform, so the same turn to
      // (x, z, -y) is made by hand.
      place->GetTranslation()->SetValue(end[0], end[2], -end[1]);
      TVrmlBillboard* facing = place->AddBillboard();
      // In VRML an axis of 0 0 0 lets the billboard turn freely to face the viewer, not just about
      // one axis.
      facing->AxisOfRotation.SetValue(0, 0, 0);
      TKelVRMLGeometry* label = facing->AddShape()->GetGeometry();
      label->SetKind(TVrmlGeometryKind::Text);
      label->GetTextFields()->GetString()->Add("track " + std::to_string(l));
      label->GetTextFields()->GetFontStyle()->Size = 0.5;
    }
  } else if (job == "scene") {
    TVrmlGroup* site = file.AddGroup();
    // A plain count from sizes.txt, not the size of an array file; the number of columns follows
    // by division.
    const auto rows = static_cast<std::size_t>(in.Size("scene_rows"));
    const auto& z = reals["scene_z.f64"];
    std::vector<double> x(z.size() / rows), y(rows);
    for (std::size_t j = 0; j < x.size(); ++j) x[j] = static_cast<double>(j) * 0.5;
    for (std::size_t i = 0; i < rows; ++i) y[i] = static_cast<double>(i) * 0.5;
    {
      // An even grid from spacing alone, placed at the origin's corner.
      made = RowsReversed(z, rows);
      madeColors = Colormap(z, terrain, rows, true);
      TVrmlTransform* place = site->AddTransform();
      place->GetTranslation()->SetValue(0.0, 0.0, -(0.0 + 0.0 + static_cast<double>(rows - 1) * 0.5));
      TVrmlShape* shape = place->AddShape();
      shape->GetAppearance()->GetMaterial();
      TKelVRMLGeometry* grid = shape->GetGeometry();
      grid->SetKind(TVrmlGeometryKind::ElevationGrid);
      grid->Solid = false;
      grid->XDimension = static_cast<std::int32_t>(x.size());
      grid->ZDimension = static_cast<std::int32_t>(rows);
      grid->XSpacing = 0.5;
      grid->ZSpacing = 0.5;
      grid->GetHeight()->Borrow(made.view());
      grid->GetColor()->GetColor()->Borrow(madeColors.view());
    }
    TVrmlShape* trees = TurnedUp(*site)->AddShape();
    TVrmlMaterial* green = trees->GetAppearance()->GetMaterial();
    green->DiffuseColor.SetValue(0.1, 0.5, 0.1);
    // VRML does not light points, so without colors of their own they show the emissive color and
    // not the diffuse one.
    green->EmissiveColor.SetValue(0.1, 0.5, 0.1);
    trees->GetGeometry()->SetKind(TVrmlGeometryKind::PointSet);
    trees->GetGeometry()->GetCoord()->GetPoint()->Borrow(reals["scene_p.f64"]);
    TVrmlShape* rock = TurnedUp(*site)->AddShape();
    rock->GetAppearance()->GetMaterial()->DiffuseColor.SetValue(0.5, 0.5, 0.5);
    TKelVRMLGeometry* mesh = rock->GetGeometry();
    mesh->SetKind(TVrmlGeometryKind::IndexedFaceSet);
    mesh->Solid = false;
    mesh->GetCoord()->GetPoint()->Borrow(reals["sphere_v.f64"]);
    index = FaceIndex(ints["sphere_f.i64"]);
    mesh->GetCoordIndex()->Borrow(index.view());
    // The name has to match the USE text below, and the group was added to the file first, so its
    // DEF precedes each USE.
    site->DefName = "Group1";
    for (int i = 0; i < 4; ++i) {
      auto copy = std::make_unique<TVrmlTransform>();
      // The copies stand at x = 300, 600, 900 and 1200, beside the group itself at 0.
      copy->GetTranslation()->SetValue(300.0 * (i + 1), 0, 0);
      auto use = std::make_unique<TVrmlGroup>();
      use->SetRawText("USE Group1");
      // The child must go in before copy is moved into the file, as copy is null afterwards.
      copy->AddChild(std::move(use));
      file.AddNode(std::move(copy));
    }
  }
  TVrmlWriteOptions options = TVrmlWriteOptions::ForFileName(out);
  options.Precision = TVrmlWriteOptions::kFloat32Exact;
  file.SaveToFile(out, options);
  // Taken before the document and its arrays are destroyed, so freeing them is not counted.
  const double end = bench::ProcessSeconds();
  std::printf("job=%s cpu_s=%.4f\n", job.c_str(), end - start);
  return 0;
}
