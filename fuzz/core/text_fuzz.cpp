// Arbitrary bytes through the text helpers that see received data: UTF-8 and code-page decoding
// (into heap buffers of exactly a fuzzer-chosen size, so that a write past them is seen), %xx
// decoding and the formatter (the input is used as the format, with arguments of every kind).
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/text/codepage.h"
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

    // The first byte picks a buffer size and a code page.
    constexpr int kCodePages[] = {1252, 932,  936,  949,   950,  1200,
                                  1251, 1255, 1258, 20000, 1361, 437};
    const int32_t room = size > 0 ? data[0] % 32 + 1 : 1;
    const int code_page = kCodePages[(size > 0 ? data[0] / 32 : 0) % std::size(kCodePages)];
    HeapStr16 tight_wide = HeapStr16::New(room);
    WideFromCodePage(input, tight_wide, code_page);
    if (tight_wide.Length() > room) __builtin_trap();
    HeapStr8 tight = HeapStr8::New(room);
    CodePageFromWide(big_wide, tight, code_page);
    AppendUtf8FromUtf16(big_wide, tight);
    HeapStr16 tight_units = HeapStr16::New(room);
    AppendUtf16FromUtf8(input, tight_units);
    AppendWideFromUtf8(input, tight_units);

    HeapStr8 decoded = PercentDecode(input);
    if (decoded.Length() > input.Length()) __builtin_trap();

    StrBuf8<600> out;
    Format(out, input, StrView8("word"), "cstr", -1, 0x7fffffff, input);
    AppendFormat(out, input, input, 42);
    StrBuf8<5> tiny;
    Format(tiny, input, input, input, 1, 2, 3);
    return 0;
}
