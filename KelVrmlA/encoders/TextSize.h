#pragma once
// About how long a document's text will be: GetText reserves it, so that a
// large text is written into its string once instead of being copied each
// time the string grows.

#include <cstddef>
#include <string>

#include "encoders/Encoders.h"

namespace KelVrmlA {

// A little more than the text's length in most documents: each long list's
// numbers are judged from a sample written as the document writes them.
std::size_t EstimateTextSize(RootNodes roots, const TVrmlWriteOptions& options);

// Reserves `size` bytes in `text`. A large reservation is asked to be backed
// by huge pages where the system has them: the first write of each 4 KiB
// page otherwise costs more than writing the text (seen at 11 us a page
// under virtualisation, 0.2 s for 76 MB).
void ReserveText(std::string& text, std::size_t size);

}  // namespace KelVrmlA
