#pragma once
// A sink that keeps every byte it is handed and the size of the largest
// piece, for tests of what reaches a sink.

#include <algorithm>
#include <cstddef>
#include <string>

#include "KelVrmlA/KelVrmlA.h"

struct CollectingSink : KelVrmlA::TVrmlSink {
  std::string bytes;
  std::size_t largest = 0;

  void Write(const char* data, std::size_t size) override {
    bytes.append(data, size);
    largest = std::max(largest, size);
  }
};
