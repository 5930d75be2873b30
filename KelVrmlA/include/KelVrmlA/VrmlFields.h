#pragma once
// What a node holds, told field by field. Every encoding walks nodes through
// this one description; a caller may walk it too (to count, to check or to
// write a format of its own) by implementing TVrmlFieldVisitor and calling a
// node's DescribeFields.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace KelVrmlA {

class TKelVrmlSFNode;
class TKelVrmlSFVec3F;
class TKelVRMLSFRotation;
class TKelVRMLSFColor;
class TKelVRMLMFInt32;
class TKelVRMLMFFloat;
class TKelVRMLMFColor;
class TKelVrmlMFVec3F;

// How a real is written: plain (0.5, 150) or short (.5, 1.5E2).
enum class TVrmlNumberForm : std::uint8_t { Plain, Short };

// How the VRML encodings bracket a list of strings; X3D XML writes every form
// as quoted strings apart by blanks.
enum class TVrmlStringsForm : std::uint8_t {
  List,      // ["a""b"]; empty strings are left out
  Single,    // one string without brackets: "a"
  Words,     // [ "SANS" "SERIF"]
  Pair,      // ["MIDDLE" ""]
};

// One call for each field a node writes, in the order it writes them; a
// field that is left out (it holds its default, or its object was never made)
// gets no call. Names are the VRML field names ("diffuseColor").
class TVrmlFieldVisitor {
 public:
  virtual ~TVrmlFieldVisitor() = default;

  virtual void Bool(std::string_view name, bool value) = 0;
  virtual void Int32(std::string_view name, std::int32_t value) = 0;
  virtual void Float(std::string_view name, double value, TVrmlNumberForm form) = 0;
  virtual void String(std::string_view name, std::string_view text) = 0;
  virtual void Strings(std::string_view name, std::span<const std::string> items, TVrmlStringsForm form) = 0;
  virtual void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm form) = 0;
  virtual void Rotation(std::string_view name, const TKelVRMLSFRotation& value) = 0;
  virtual void Color(std::string_view name, const TKelVRMLSFColor& value) = 0;
  virtual void Int32s(std::string_view name, const TKelVRMLMFInt32& list) = 0;
  virtual void Floats(std::string_view name, const TKelVRMLMFFloat& list) = 0;
  virtual void Colors(std::string_view name, const TKelVRMLMFColor& list) = 0;
  virtual void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) = 0;
  // A node held in a field (not a grouping node's children).
  virtual void Node(std::string_view name, const TKelVrmlSFNode& node) = 0;

  // The fields between these share one line in the VRML encodings.
  virtual void BeginRow() {}
  virtual void EndRow() {}
};

}  // namespace KelVrmlA
