/*
 * Passes each piece to a standard stream and checks the stream's state after every write.
 */
#include "KelVrmlA/VrmlSink.h"

#include "KelVrmlA/VrmlErrors.h"

namespace KelVrmlA {

void TVrmlStreamSink::Write(const char* data, std::size_t size) {
  if (!stream_.write(data, static_cast<std::streamsize>(size)))
    throw EKelVrmlError("Cannot write to the stream");
}

}  // namespace KelVrmlA
