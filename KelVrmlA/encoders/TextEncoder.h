#pragma once
// What the encodings write alike: numbers, vectors, rotations, colors and the
// numeric lists, each after the lead the encoding writes for its field.

#include <string_view>

#include "encoders/Encoders.h"
#include "KelVrmlA/VrmlValues.h"
#include "model/ListAccess.h"

namespace KelVrmlA {

class TextEncoder : public Encoder {
 public:
  void Int32(std::string_view name, std::int32_t value) override {
    Lead(name);
    out_.Int(value);
  }
  void Float(std::string_view name, double value, TVrmlNumberForm form) override {
    Lead(name);
    out_.Number(value, form == TVrmlNumberForm::Short);
  }
  void Vec3(std::string_view name, const TKelVrmlSFVec3F& value, TVrmlNumberForm form) override {
    Lead(name);
    Triple(value.X, value.Y, value.Z, form == TVrmlNumberForm::Short);
  }
  void Rotation(std::string_view name, const TKelVRMLSFRotation& value) override {
    Lead(name);
    Triple(value.X(), value.Y(), value.Z(), false);
    out_.Put(' ');
    out_.Plain(value.Angle);
  }
  void Color(std::string_view name, const TKelVRMLSFColor& value) override {
    Lead(name);
    Triple(value.Red(), value.Green(), value.Blue(), true);
  }
  void Int32s(std::string_view name, const TKelVRMLMFInt32& list) override {
    Lead(name);
    out_.Put(list_.open);
    out_.Ints(list.Values(), list_.separator);
    out_.Put(list_.close);
  }
  void Floats(std::string_view name, const TKelVRMLMFFloat& list) override {
    Lead(name);
    out_.Put(list_.open);
    out_.Shorts(list.Values(), list_.separator);
    out_.Put(list_.close);
  }
  void Colors(std::string_view name, const TKelVRMLMFColor& list) override {
    Lead(name);
    Triples(list, true);
  }
  void Vec3s(std::string_view name, const TKelVrmlMFVec3F& list) override {
    Lead(name);
    Triples(list, false);
  }

 protected:
  // How a list is written: "[1,2]" in the classic encodings, "1 2" in XML.
  struct ListForm {
    std::string_view open;
    char separator;
    std::string_view close;
  };

  TextEncoder(TextOutput& out, ListForm list) : out_(out), list_(list) {}

  // What stands in front of a field's value.
  virtual void Lead(std::string_view name) = 0;

  void Triple(double a, double b, double c, bool shortForm) {
    out_.Number(a, shortForm);
    out_.Put(' ');
    out_.Number(b, shortForm);
    out_.Put(' ');
    out_.Number(c, shortForm);
  }

  TextOutput& out_;

 private:
  // The numbers of a list that has no item objects are written as one run.
  template <class List>
  void Triples(const List& list, bool colors) {
    out_.Put(list_.open);
    if (const auto numbers = TVrmlListAccess::Numbers(list)) {
      out_.ShortTriples(*numbers, list_.separator, colors);
      out_.Put(list_.close);
      return;
    }
    bool first = true;
    TVrmlListAccess::ForEach(list, [&](double a, double b, double c) {
      if (!first) out_.Put(list_.separator);
      first = false;
      Triple(a, b, c, true);
    });
    out_.Put(list_.close);
  }

  const ListForm list_;
};

}  // namespace KelVrmlA
