// What a document template needs of a class it makes objects of: a way to
// make one, and a test whether an object is of that class (or derived from
// it). RUNTIME_CLASS(CDisplayView) gives both; the test is a dynamic_cast.
#pragma once

class CCmdTarget;

namespace framework {

struct RuntimeClass {
  CCmdTarget* (*create)() = nullptr;                  // a new object of the class
  bool (*isKindOf)(const CCmdTarget* object) = nullptr;  // false for null

  explicit operator bool() const { return create != nullptr; }
};

template <class T>
constexpr RuntimeClass RuntimeClassOf() {
  return {[]() -> CCmdTarget* { return new T; },
          [](const CCmdTarget* object) { return dynamic_cast<const T*>(object) != nullptr; }};
}

}  // namespace framework

#define RUNTIME_CLASS(theClass) (::framework::RuntimeClassOf<theClass>())
