# Reads the rows of the table of operations (base/operations.def) for the
# scripts that write what other languages need of it: after
# dodar_read_operations(DEF), dodar_operations lists the names in order, and
# for each name N, dodar_operation_N_does, _result, _words, _work and _shown
# hold its columns (the three texts with their double quotes).

function(dodar_read_operations def)
  file(READ "${def}" text)
  # A semicolon of the texts would part a CMake list: it stands as a
  # control character (31) until the columns are taken apart.
  string(ASCII 31 semicolon)
  string(REPLACE ";" "${semicolon}" text "${text}")
  # The comments go, then each row becomes one line.
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "\n[ \t]*" "\n" text "${text}")
  string(REGEX REPLACE "\n([^O\n])" " \\1" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(quoted "(\"[^\"\\\\]*\")")
  set(row_pattern "^OPERATION\\(([a-z_]+), ${quoted}, ${quoted}, ${quoted}, (.*), ([^,]*)\\)$")
  set(names "")
  foreach(line IN LISTS lines)
    if(line STREQUAL "")
      continue()
    endif()
    if(NOT line MATCHES "${row_pattern}")
      message(FATAL_ERROR "${def}: a row not of the form OPERATION(name, \"does\", \"result\", \"words\", work, shown): ${line}")
    endif()
    foreach(column RANGE 2 6)
      string(REPLACE "${semicolon}" ";" CMAKE_MATCH_${column} "${CMAKE_MATCH_${column}}")
    endforeach()
    set(name "${CMAKE_MATCH_1}")
    list(APPEND names "${name}")
    set(dodar_operation_${name}_does "${CMAKE_MATCH_2}" PARENT_SCOPE)
    set(dodar_operation_${name}_result "${CMAKE_MATCH_3}" PARENT_SCOPE)
    set(dodar_operation_${name}_words "${CMAKE_MATCH_4}" PARENT_SCOPE)
    set(dodar_operation_${name}_work "${CMAKE_MATCH_5}" PARENT_SCOPE)
    set(dodar_operation_${name}_shown "${CMAKE_MATCH_6}" PARENT_SCOPE)
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${def} has no row")
  endif()
  set(dodar_operations "${names}" PARENT_SCOPE)
endfunction()
