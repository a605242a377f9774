// Engine records: a field value grown by text written in place
// (CFormattedValue::appendWritten).
//
// This file alone is compiled as C++23 (engine/CMakeLists.txt): the
// project's C++20 string can grow only by resize, which fills what it adds
// before the caller writes it, and C++23's resize_and_overwrite does not.
// The standard library's string is the same type, laid out the same, in
// both modes, so the value passes between this file and the rest as any
// other.
#include "engine/values.h"

#if !defined(__cpp_lib_string_resize_and_overwrite)
#error "values_written.cpp needs std::string::resize_and_overwrite (C++23)"
#endif

void CFormattedValue::appendWritten(size_t room, size_t (*write)(char* at, void* context), void* context) {
  const size_t size = data_.size();
  data_.resize_and_overwrite(size + room, [&](char* data, size_t) { return size + write(data + size, context); });
  modified_ = true;
}
