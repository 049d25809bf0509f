# Writes the table of operations (DEF, base/operations.def) as JSON (OUTPUT)
# for the playground page: one object per operation, in the table's order,
# with its name and its texts, the runtime's C left out:
#
#   [
#     {"name": "move_left", "does": "...", "result": "true", "words": "..."},
#     ...
#   ]
#
# The texts hold no backslash and no double quote (the reader refuses
# them), so each is a JSON string as it stands.
#
# Run as: cmake -DDEF=operations.def -DOUTPUT=operations.json -P operations_json.cmake

include("${CMAKE_CURRENT_LIST_DIR}/read_operations.cmake")
dodar_read_operations("${DEF}")
set(text "[")
set(separator "\n")
foreach(name IN LISTS dodar_operations)
  string(APPEND text "${separator}  {\"name\": \"${name}\", \"does\": ${dodar_operation_${name}_does}, "
         "\"result\": ${dodar_operation_${name}_result}, \"words\": ${dodar_operation_${name}_words}}")
  set(separator ",\n")
endforeach()
string(APPEND text "\n]\n")
file(WRITE "${OUTPUT}.part" "${text}")
file(COPY_FILE "${OUTPUT}.part" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.part")
