// The English language library (reslib_eng.dll, placed as resourcelib.dll by default).
#include "lang/texts/english.h"

QUILLO_LANGUAGE_LIBRARY("eng", ::quillo::lang::library::english::kTexts,
                        ::quillo::lang::library::english::kTexts)
