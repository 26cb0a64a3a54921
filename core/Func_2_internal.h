#pragma once
// Internal pieces of Func_2 shared between its .cpp files and its tests.
#include <span>
#include <string>

#include "core/Func_2.h"

namespace qm::detail {

// Code page 932 (core/Func_2_cp932.cpp).
void EncodeCp932(const std::u16string& text, TBytes& out, bool stopAtNul);
std::u16string DecodeCp932(std::span<const uint8_t> bytes);
const char* Cp932Backend();             // "iconv CP932" or "ICU windows-932"
void Cp932UseIcuForTests(bool icu);     // rebuilds the tables from the chosen converter

// Native path of a UTF-16 path; false when it holds U+0000.
bool NativePath(const std::u16string& path, std::string& out);

}  // namespace qm::detail
