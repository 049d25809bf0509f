# Writes what the simulator runtime needs of the table of operations (DEF,
# base/operations.def) as C90 (OUTPUT): the table as a macro that names, for
# each row, the operation, its work and the result that the trace shows,
#
#   #define ROBOT_OPERATIONS(OPERATION) \
#       OPERATION(move_left, do_move(-1, linenr), NOT_SHOWN) \
#       ...
#
# and the macro of the generated code for each operation, which no macro can
# make:
#
#   #define ZEVAREV_BUILTIN_move_left(place, line, given) \
#       BUILTIN_CALL(move_left, place, line, given)
#
# The file is a piece of the runtime (see prelude_pieces.txt), replaced only
# when its text changes.
#
# Run as: cmake -DDEF=operations.def -DOUTPUT=run_operations.c -P run_operations.cmake

include("${CMAKE_CURRENT_LIST_DIR}/../base/read_operations.cmake")
dodar_read_operations("${DEF}")
set(text "/* ---- The table of the robot's operations ----
 *
 * Generated from base/operations.def by runtime/run_operations.cmake: do
 * not edit. For each operation, in the table's order: its name, its work
 * and the result that the step trace shows (see the table). The rest of the
 * runtime takes each operation from here. */
#define NOT_SHOWN (-1)
#define ROBOT_OPERATIONS(OPERATION)")
foreach(name IN LISTS dodar_operations)
  string(APPEND text " \\\n    OPERATION(${name}, ${dodar_operation_${name}_work}, ${dodar_operation_${name}_shown})")
endforeach()
string(APPEND text "

/* The call statement of each builtin in the generated code (see
 * BUILTIN_CALL). */
")
foreach(name IN LISTS dodar_operations)
  string(APPEND text "#define ZEVAREV_BUILTIN_${name}(place, line, given) \\\n    BUILTIN_CALL(${name}, place, line, given)\n")
endforeach()
string(APPEND text "\n")
file(WRITE "${OUTPUT}.part" "${text}")
file(COPY_FILE "${OUTPUT}.part" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.part")
