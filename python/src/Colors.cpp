// The inner loops of kelvrmla.colormap(): the range of the finite values and
// the colors of every value, one pass each, with the GIL released and no
// temporaries beside the colors returned.

#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Bindings.h"

namespace kelvrmla_python {

using namespace py::literals;

namespace {

using Reals = py::array_t<double, py::array::c_style | py::array::forcecast>;

py::object FiniteRange(const Reals& values) {
  const double* p = values.data();
  const auto count = static_cast<std::size_t>(values.size());
  double low = std::numeric_limits<double>::infinity(), high = -low;
  {
    py::gil_scoped_release release;
    for (std::size_t i = 0; i < count; ++i) {
      const double v = p[i];
      if (!std::isfinite(v)) continue;
      low = std::min(low, v);
      high = std::max(high, v);
    }
  }
  if (low > high) return py::none();
  return py::make_tuple(low, high);
}

// The colors at `fraction` of the way from the first stop to the last,
// mixed linearly between neighbouring stops; NaN values give NaN colors.
// The arithmetic is numpy's of the same steps, so both give the same bits.
py::array_t<double> MapColors(const Reals& values, const Reals& stops, double low, double high) {
  if (stops.ndim() != 2 || stops.shape(1) != 3 || stops.shape(0) < 2)
    throw py::value_error("stops: colors of shape (K, 3), K >= 2");
  const auto count = static_cast<std::size_t>(values.size());
  py::array_t<double> colors({static_cast<py::ssize_t>(count), py::ssize_t{3}});
  const double* v = values.data();
  const double* s = stops.data();
  double* out = colors.mutable_data();
  const auto last = static_cast<std::size_t>(stops.shape(0) - 1);
  const double span = high - low;
  {
    py::gil_scoped_release release;
    for (std::size_t i = 0; i < count; ++i, out += 3) {
      if (std::isnan(v[i])) {
        out[0] = out[1] = out[2] = std::numeric_limits<double>::quiet_NaN();
        continue;
      }
      const double fraction = span <= 0 ? 0.0 : std::clamp((v[i] - low) / span, 0.0, 1.0);
      const double position = fraction * static_cast<double>(last);
      const std::size_t below = std::min(static_cast<std::size_t>(position), last - 1);
      const double weight = position - static_cast<double>(below);
      const double* a = s + 3 * below;
      for (int c = 0; c < 3; ++c) out[c] = a[c] * (1.0 - weight) + a[3 + c] * weight;
    }
  }
  return colors;
}

// (smallest, largest) finite number and whether every number is finite, in
// one pass; for integers, their smallest and largest.
py::tuple Extent(const py::array& numbers) {
  if (py::isinstance<py::array_t<double, py::array::c_style>>(numbers)) {
    const auto* p = static_cast<const double*>(numbers.data());
    const auto count = static_cast<std::size_t>(numbers.size());
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    // Four lanes of their own, so that no step waits for the one before;
    // without branches: v - v is 0 for every finite v, NaN for NaN and the
    // infinities, which then count for neither end.
    constexpr std::size_t kLanes = 4;
    double lows[kLanes], highs[kLanes];
    bool finites[kLanes];
    std::fill(lows, lows + kLanes, kInfinity);
    std::fill(highs, highs + kLanes, -kInfinity);
    std::fill(finites, finites + kLanes, true);
    {
      py::gil_scoped_release release;
      const auto take = [&](std::size_t lane, double v) {
        const bool ok = v - v == 0;
        finites[lane] &= ok;
        lows[lane] = std::min(lows[lane], ok ? v : kInfinity);
        highs[lane] = std::max(highs[lane], ok ? v : -kInfinity);
      };
      std::size_t i = 0;
      for (; i + kLanes <= count; i += kLanes)
        for (std::size_t lane = 0; lane < kLanes; ++lane) take(lane, p[i + lane]);
      for (; i < count; ++i) take(0, p[i]);
    }
    const double low = *std::min_element(lows, lows + kLanes);
    const double high = *std::max_element(highs, highs + kLanes);
    const bool finite = std::all_of(finites, finites + kLanes, [](bool ok) { return ok; });
    return py::make_tuple(low, high, finite);
  }
  for (const auto* kind : {"int64", "int32"}) {
    if (std::string(py::str(numbers.dtype())) != kind || !(numbers.flags() & py::array::c_style)) continue;
    const auto count = static_cast<std::size_t>(numbers.size());
    long long low = std::numeric_limits<long long>::max(), high = std::numeric_limits<long long>::min();
    const auto scan = [&](const auto* p) {
      py::gil_scoped_release release;
      for (std::size_t i = 0; i < count; ++i) {
        const long long v = p[i];
        low = v < low ? v : low;
        high = v > high ? v : high;
      }
    };
    if (kind[3] == '6') {
      scan(static_cast<const std::int64_t*>(numbers.data()));
    } else {
      scan(static_cast<const std::int32_t*>(numbers.data()));
    }
    return py::make_tuple(low, high, true);
  }
  // Any other dtype or order: numpy's own reductions.
  const py::object numpy = py::module_::import("numpy");
  const py::object finite = numpy.attr("isfinite")(numbers);
  const bool all = finite.attr("all")().cast<bool>();
  const py::object kept = all ? py::object(numbers) : py::object(numbers[finite]);
  if (py::len(kept) == 0) return py::make_tuple(INFINITY, -INFINITY, all);
  return py::make_tuple(kept.attr("min")(), kept.attr("max")(), all);
}

}  // namespace

void BindColors(py::module_& module) {
  module.def("_extent", &Extent, "numbers"_a,
             "(smallest, largest) finite number and whether every number is finite.");
  module.def("_finite_range", &FiniteRange, "values"_a, "(smallest, largest) finite value, or None.");
  module.def("_map_colors", &MapColors, "values"_a, "stops"_a, "low"_a, "high"_a,
             "The colors of values, stops at even steps from low to high.");
}

}  // namespace kelvrmla_python
