/*
 * Fills rectangles of 32- or 16-bit words. On each call it picks between a plain loop and the same
 * loop compiled for AVX2 on x86, which is taken whenever processorSpanWriter reports anything
 * other than Plain.
 */
#include "platform/gpu/AreaFill.h"

#include "platform/gpu/Rasterizer.h"

namespace Platform::Gpu {
namespace {

template <typename Word>
__attribute__((always_inline)) inline void fillPlain(Word* to, size_t stride, size_t n, size_t rows, Word value) {
    for (size_t r = 0; r < rows; ++r, to += stride) {
        for (size_t i = 0; i < n; ++i) {
            to[i] = value;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
template <typename Word>
__attribute__((target("avx2"))) void fillAvx2(Word* to, size_t stride, size_t n, size_t rows, Word value) {
    // The plain loop is inlined here, so the compiler may emit AVX2 instructions for it; it is
    // reached only through the processor check in fill.
    fillPlain(to, stride, n, rows, value);
}
#endif

template <typename Word>
void fill(Word* to, size_t stride, size_t n, size_t rows, Word value) {
#if defined(__x86_64__) || defined(__i386__)
    if (processorSpanWriter() != SpanWriter::Plain) {
        fillAvx2(to, stride, n, rows, value);
        return;
    }
#endif
    fillPlain(to, stride, n, rows, value);
}

}  // namespace

void fillRows(uint32_t* to, size_t stride, size_t n, size_t rows, uint32_t value) { fill(to, stride, n, rows, value); }

void fillRows(uint16_t* to, size_t stride, size_t n, size_t rows, uint16_t value) { fill(to, stride, n, rows, value); }

}  // namespace Platform::Gpu
