// Arbitrary bytes through the text helpers that see received data: UTF-8 decoding, %xx decoding
// and the formatter (the input is used as the format, with arguments of every kind).
#include <cstddef>
#include <cstdint>

#include "core/text/percent_decode.h"
#include "core/text/str_format.h"
#include "core/text/utf8.h"

using namespace quillo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const StrView8 input(reinterpret_cast<const char*>(data), static_cast<int32_t>(size));

    StrBuf16<255> wide;
    WideFromUtf8(input, wide);
    HeapStr16 big_wide = HeapStr16::New(static_cast<int32_t>(size));
    WideFromUtf8(input, big_wide);
    StrBuf8<300> back;
    Utf8FromWide(big_wide, back);

    HeapStr8 decoded = PercentDecode(input);
    if (decoded.Length() > input.Length()) __builtin_trap();

    StrBuf8<600> out;
    Format(out, input, StrView8("word"), "cstr", -1, 0x7fffffff, input);
    AppendFormat(out, input, input, 42);
    StrBuf8<5> tiny;
    Format(tiny, input, input, input, 1, 2, 3);
    return 0;
}
