// Which span writer the rasterizers take: the widest the processor runs, unless the environment
// asks for a narrower one (to compare writers, or to run the plain one on a wide machine); and
// which of a writer's kinds a pipeline state takes.
#include <cstdlib>
#include <cstring>

#include "platform/gpu/Rasterizer.h"
#include "platform/gpu/SpanWriter.h"

#if defined(__x86_64__) || defined(__i386__)
#define ORVEX_GPU_X86 1
#endif

namespace Platform::Gpu {

// The check runs once, on the first call, and its result is kept in a function-local static.
// AVX-512 is taken only when all three subsets are present (F, BW, VL). Builds for other
// processors always get the plain writer.
SpanWriter processorSpanWriter() {
#ifdef ORVEX_GPU_X86
    static const SpanWriter kWidest = [] {
        // This sets up the processor data that __builtin_cpu_supports reads.
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
            __builtin_cpu_supports("avx512vl")) {
            return SpanWriter::Avx512;
        }
        return __builtin_cpu_supports("avx2") ? SpanWriter::Avx2 : SpanWriter::Plain;
    }();
    return kWidest;
#else
    return SpanWriter::Plain;
#endif
}

SpanWriter defaultSpanWriter() {
    const SpanWriter widest = processorSpanWriter();
    const char* named = std::getenv("ORVEX_GPU_SPAN_WRITER");
    if (named == nullptr) {
        return widest;
    }
    for (SpanWriter w : {SpanWriter::Plain, SpanWriter::Avx2, SpanWriter::Avx512}) {
        if (std::strcmp(named, spanWriterName(w)) == 0) {
            // A name can only narrow the choice, by enum order. For example, "avx512" on an
            // AVX2-only machine still gives Avx2.
            return w < widest ? w : widest;
        }
    }
    // An unrecognised name falls back to the widest writer, as if the variable were unset.
    return widest;
}

// These strings are the values ORVEX_GPU_SPAN_WRITER is compared against. Any value outside the
// enum gives "plain".
const char* spanWriterName(SpanWriter writer) {
    switch (writer) {
        case SpanWriter::Avx512:
            return "avx512";
        case SpanWriter::Avx2:
            return "avx2";
        case SpanWriter::Plain:
            break;
    }
    return "plain";
}

namespace Raster {

BlendKind blendKind(const PipelineState& s) {
    if (!s.alphaBlend || (s.srcBlend == kBlendOne && s.destBlend == kBlendZero)) {
        return BlendKind::Copy;
    }
    if (s.srcBlend == kBlendSrcAlpha && s.destBlend == kBlendInvSrcAlpha) {
        return BlendKind::Over;
    }
    if (s.srcBlend == kBlendSrcAlpha && s.destBlend == kBlendOne) {
        return BlendKind::Additive;
    }
    return BlendKind::Generic;
}

TestKind testKind(const PipelineState& s) {
    // Only the reference's low byte counts, as in SpanContext. A reference of 0x100 with
    // GREATEREQUAL therefore passes every pixel.
    if (!s.alphaTest || s.alphaFunc == kCmpAlways || (s.alphaFunc == kCmpGreaterEqual && (s.alphaRef & 0xFFu) == 0)) {
        return TestKind::None;
    }
    return s.alphaFunc == kCmpGreaterEqual ? TestKind::GreaterEqual : TestKind::Generic;
}

// A missing target is treated as one without alpha. constantSource keeps its default of false.
SpanContext::SpanContext(const PipelineState& s)
    : keepMask(s.target != nullptr && s.target->hasAlpha() ? 0u : 0xFF000000u),
      ref(s.alphaRef & 0xFFu),
      alphaFunc(s.alphaFunc),
      srcBlend(s.srcBlend),
      destBlend(s.destBlend) {}

}  // namespace Raster

}  // namespace Platform::Gpu
