# Writes what the simulator runtime needs of the registry of diagnostic
# kinds (DEF, base/diagnostic_kinds.def) as C90 (OUTPUT): for each row of
# stage Run or Input, its number, which is its row in the registry as dodar
# numbers the kinds, and its format:
#
#   #define ZEVAREV_KIND_Recursion 19
#   #define ZEVAREV_TEXT_Recursion "Recursion is not possible"
#
# The file is a piece of the runtime (see prelude_pieces.txt), replaced only
# when its text changes, so that a change elsewhere in the registry rebuilds
# nothing of the runtime.
#
# Run as: cmake -DDEF=diagnostic_kinds.def -DOUTPUT=run_kinds.c -P run_kinds.cmake

file(STRINGS "${DEF}" rows REGEX "^DIAGNOSTIC_KIND\\(")
set(row_pattern "^DIAGNOSTIC_KIND\\(([A-Za-z]+), ([A-Za-z]+), ([A-Za-z]+), (\".*\")\\)$")
set(text "/* ---- The kinds of run-time report ----
 *
 * Generated from base/diagnostic_kinds.def by runtime/run_kinds.cmake: do
 * not edit. Each kind's number is dodar's for it, which the hosted build
 * hands on with the report; its text is the report's format. */
")
set(number 0)
foreach(row IN LISTS rows)
  if(NOT row MATCHES "${row_pattern}")
    message(FATAL_ERROR "${DEF}: a row not of the form DIAGNOSTIC_KIND(Name, Stage, Hint, \"Format\"): ${row}")
  endif()
  if(CMAKE_MATCH_2 STREQUAL "Run" OR CMAKE_MATCH_2 STREQUAL "Input")
    string(APPEND text "#define ZEVAREV_KIND_${CMAKE_MATCH_1} ${number}\n")
    string(APPEND text "#define ZEVAREV_TEXT_${CMAKE_MATCH_1} ${CMAKE_MATCH_4}\n")
  endif()
  math(EXPR number "${number} + 1")
endforeach()
string(APPEND text "\n")
file(WRITE "${OUTPUT}.part" "${text}")
file(COPY_FILE "${OUTPUT}.part" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.part")
