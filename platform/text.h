// Texts of the platform: 8-bit strings that may be absent (absent is not empty).
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

using Text = std::optional<std::string>;
using TextRef = std::optional<std::string_view>;

// A new text holding the given texts in order, absent ones left out and
// nothing put between them, with room for exactly the sum of their lengths.
// Takes up to nineteen texts; more is a call made wrongly (ERR_EPU).
std::string joinStrings(std::initializer_list<TextRef> texts);
