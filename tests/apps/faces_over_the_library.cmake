# The programs include the public header and their own files only: nothing of the library's
# insides (input/, bounds/, moments/, kernels/, numeric/, api/). Run as cmake -DSOURCE_DIR=... -P.
file(GLOB_RECURSE sources "${SOURCE_DIR}/apps/*.cpp" "${SOURCE_DIR}/apps/*.h")
set(found "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^#include \"(numeric|kernels|moments|input|bounds|api)/")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "the programs reach past the public library:${found}")
endif()
