#pragma once
// Rows of one value: the per-frame clear of the target and of the depth buffer. Built at -O3
// with an AVX2 version picked by the processor check, so that every build type clears at the
// speed of memory rather than a word at a time.
#include <cstddef>
#include <cstdint>

namespace Platform::Gpu {

// `rows` rows of n words each, row k at to + k * stride (strides count elements).
void fillRows(uint32_t* to, size_t stride, size_t n, size_t rows, uint32_t value);
void fillRows(uint16_t* to, size_t stride, size_t n, size_t rows, uint16_t value);

}  // namespace Platform::Gpu
