#pragma once

// The column types of the report tables, short enough to keep the field
// lists of the memory-report modules one column per entry.

#include "dataset/TndTypes.h"

inline constexpr TndFieldType kText = TndFieldType::String; // ANSI text of a given size
inline constexpr TndFieldType kWide = TndFieldType::WideString; // UTF-16 text of a given size
inline constexpr TndFieldType kMemo = TndFieldType::Memo;
inline constexpr TndFieldType kFloat = TndFieldType::Float;
inline constexpr TndFieldType kInt = TndFieldType::Integer;
