# Run at install time: copies into the installed folder every DLL that its programs and
# plugins load and that one of ORVANTIS_DLL_DIRS holds (Qt's, the compiler's runtime), then
# the DLLs those load in turn. Windows' own DLLs are in none of the folders and stay out.
# Names are compared without case, as Windows does.
cmake_policy(PUSH)
cmake_policy(VERSION 3.25)
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")

foreach(dir IN LISTS ORVANTIS_DLL_DIRS)
  file(GLOB dlls "${dir}/*.dll")
  foreach(dll IN LISTS dlls)
    get_filename_component(name "${dll}" NAME)
    string(TOLOWER "${name}" key)
    if(NOT DEFINED "shippable_${key}")
      set("shippable_${key}" "${dll}")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE queue "${prefix}/*.exe" "${prefix}/*.dll")
set(shipped)
while(queue)
  list(POP_FRONT queue file)
  execute_process(COMMAND "${ORVANTIS_OBJDUMP}" -p "${file}" OUTPUT_VARIABLE dump
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "objdump cannot read ${file}")
  endif()
  string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
  foreach(import IN LISTS imports)
    string(REGEX REPLACE "^DLL Name: *" "" name "${import}")
    string(STRIP "${name}" name)
    string(TOLOWER "${name}" key)
    if(DEFINED "shippable_${key}" AND NOT key IN_LIST shipped)
      list(APPEND shipped "${key}")
      set(dll "${shippable_${key}}")
      file(INSTALL "${dll}" DESTINATION "${prefix}")
      get_filename_component(installed "${dll}" NAME)
      list(APPEND queue "${prefix}/${installed}")
    endif()
  endforeach()
endwhile()

cmake_policy(POP)
