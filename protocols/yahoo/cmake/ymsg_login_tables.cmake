# Generates the C++ definitions of the YMSG login constants from the service's data file.
#   cmake -DINPUT=ymsg-login-constants.json -DOUTPUT=ymsg_login_tables.cpp -P ymsg_login_tables.cmake
# Every value is checked on the way (alphabet lengths, table shape, number ranges, unique row ids),
# so a damaged data file stops the build instead of producing a wrong login.

cmake_minimum_required(VERSION 3.25)

if(NOT INPUT OR NOT OUTPUT)
  message(FATAL_ERROR "ymsg_login_tables: INPUT and OUTPUT are required")
endif()
file(READ "${INPUT}" json)

function(fail what)
  message(FATAL_ERROR "ymsg_login_tables: ${INPUT}: ${what}")
endfunction()

# A decimal integer in 0..max, given as JSON text.
function(check_uint text max what)
  if(NOT text MATCHES "^[0-9]+$")
    fail("${what}: '${text}' is not a non-negative integer")
  endif()
  string(LENGTH "${text}" digits)
  if(digits GREATER 10)
    fail("${what}: ${text} is out of range")
  endif()
  if(text GREATER max)
    fail("${what}: ${text} is above ${max}")
  endif()
endfunction()

# A text of exactly `length` printable ASCII characters, as a C++ string literal.
function(alphabet key length out_var)
  string(JSON value ERROR_VARIABLE err GET "${json}" ${key})
  if(err)
    fail("${key}: ${err}")
  endif()
  string(LENGTH "${value}" n)
  if(NOT n EQUAL length)
    fail("${key} has ${n} characters, ${length} expected")
  endif()
  if(NOT value MATCHES "^[ -~]+$")
    fail("${key} holds characters other than printable ASCII")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\"" "\\\"" value "${value}")
  set(${out_var} "StrView8(\"${value}\", ${length})" PARENT_SCOPE)
endfunction()

function(number key max out_var)
  string(JSON value ERROR_VARIABLE err GET "${json}" ${key})
  if(err)
    fail("${key}: ${err}")
  endif()
  check_uint("${value}" ${max} ${key})
  set(${out_var} "${value}u" PARENT_SCOPE)
endfunction()

alphabet(challenge_alphabet 32 challenge_alphabet)
alphabet(operator_alphabet 8 operator_alphabet)
alphabet(base64_alphabet 64 base64_alphabet)
alphabet(base64_padding 1 base64_padding)
alphabet(crypt_salt 8 crypt_salt)
alphabet(answer_alphabet_1 32 answer_alphabet_1)
alphabet(answer_alphabet_2 32 answer_alphabet_2)
alphabet(answer_delimiters 2 answer_delimiters)
number(mixing_multiplier 255 mixing_multiplier)
number(hash_multiplier 4294967295 hash_multiplier)
number(step_multiplier 4294967295 step_multiplier)

# Dispatch table: 5 depths x 96 entries of {type, p1, p2}.
string(JSON dispatch ERROR_VARIABLE err GET "${json}" dispatch_table)
if(err)
  fail("dispatch_table: ${err}")
endif()
string(JSON depths LENGTH "${dispatch}")
if(NOT depths EQUAL 5)
  fail("dispatch_table has ${depths} rows, 5 expected")
endif()
set(dispatch_text "")
foreach(depth RANGE 4)
  string(JSON row GET "${dispatch}" ${depth})
  string(JSON width LENGTH "${row}")
  if(NOT width EQUAL 96)
    fail("dispatch_table row ${depth} has ${width} entries, 96 expected")
  endif()
  string(APPEND dispatch_text "    {\n")
  foreach(i RANGE 95)
    string(JSON entry GET "${row}" ${i})
    string(JSON fields LENGTH "${entry}")
    if(NOT fields EQUAL 3)
      fail("dispatch_table[${depth}][${i}] has ${fields} fields, 3 expected")
    endif()
    string(JSON type GET "${entry}" 0)
    string(JSON p1 GET "${entry}" 1)
    string(JSON p2 GET "${entry}" 2)
    check_uint("${type}" 5 "dispatch_table[${depth}][${i}] type")
    check_uint("${p1}" 4294967295 "dispatch_table[${depth}][${i}] p1")
    check_uint("${p2}" 4294967295 "dispatch_table[${depth}][${i}] p2")
    string(APPEND dispatch_text "        {${type}u, ${p1}u, ${p2}u},\n")
  endforeach()
  string(APPEND dispatch_text "    },\n")
endforeach()

# Rows of stored bytes with their ids, emitted sorted by id so that lookups can bisect.
function(rows key width out_text out_count)
  string(JSON all ERROR_VARIABLE err GET "${json}" ${key})
  if(err)
    fail("${key}: ${err}")
  endif()
  string(JSON count LENGTH "${all}")
  if(count EQUAL 0)
    fail("${key} is empty")
  endif()
  math(EXPR last "${count} - 1")
  set(order "")
  foreach(i RANGE ${last})
    string(JSON id GET "${all}" ${i} id)
    check_uint("${id}" 4294967295 "${key}[${i}] id")
    string(LENGTH "${id}" digits)
    math(EXPR pad "10 - ${digits}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND order "${zeros}${id}:${i}:${id}")
  endforeach()
  list(SORT order)
  set(text "")
  set(previous "")
  foreach(item IN LISTS order)
    string(REPLACE ":" ";" parts "${item}")
    list(GET parts 0 padded)
    list(GET parts 1 i)
    list(GET parts 2 id)
    if(padded STREQUAL previous)
      fail("${key}: row id ${padded} occurs twice")
    endif()
    set(previous "${padded}")
    string(JSON bytes GET "${all}" ${i} bytes)
    if(NOT bytes MATCHES "^\\[[0-9, \t\r\n]*\\]$")
      fail("${key} row ${id}: bytes must be a list of integers")
    endif()
    string(REGEX MATCHALL "[0-9]+" values "${bytes}")
    list(LENGTH values n)
    if(NOT n EQUAL width)
      fail("${key} row ${id} has ${n} bytes, ${width} expected")
    endif()
    list(JOIN values "," joined)
    if(",${joined}," MATCHES ",([0-9][0-9][0-9][0-9]+|[3-9][0-9][0-9]|2[6-9][0-9]|25[6-9]),")
      fail("${key} row ${id} holds a value above 255")
    endif()
    string(APPEND text "    {${id}u, {${joined}}},\n")
  endforeach()
  set(${out_text} "${text}" PARENT_SCOPE)
  set(${out_count} ${count} PARENT_SCOPE)
endfunction()

rows(substitution_rows 256 substitution_text substitution_count)
rows(permutation_rows 32 permutation_text permutation_count)

file(WRITE "${OUTPUT}.tmp" "// Generated at build time from ymsg-login-constants.json; do not edit.
#include \"protocols/yahoo/ymsg_login_tables.h\"

namespace quillo::ymsg_login {

const StrView8 kChallengeAlphabet = ${challenge_alphabet};
const StrView8 kOperatorAlphabet = ${operator_alphabet};
const StrView8 kBase64Alphabet = ${base64_alphabet};
const StrView8 kBase64Padding = ${base64_padding};
const StrView8 kCryptSalt = ${crypt_salt};
const StrView8 kAnswerAlphabet1 = ${answer_alphabet_1};
const StrView8 kAnswerAlphabet2 = ${answer_alphabet_2};
const StrView8 kAnswerDelimiters = ${answer_delimiters};
const uint32_t kMixingMultiplier = ${mixing_multiplier};
const uint32_t kHashMultiplier = ${hash_multiplier};
const uint32_t kStepMultiplier = ${step_multiplier};

const DispatchEntry kDispatch[kDepthCount][kDispatchWidth] = {
${dispatch_text}};

const SubstitutionRow kSubstitutionRows[] = {
${substitution_text}};
const int32_t kSubstitutionRowCount = ${substitution_count};

const PermutationRow kPermutationRows[] = {
${permutation_text}};
const int32_t kPermutationRowCount = ${permutation_count};

}  // namespace quillo::ymsg_login
")
# Only a changed result touches the output, so an unchanged table does not rebuild the library.
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
