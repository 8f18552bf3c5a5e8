# The warnings every target of ours is built with. They are set per target, not for the whole
# directory, so a library found on the system or built by a find module is never held to them.
option(CORVANE_WERROR "Treat the compiler's warnings as errors (CI turns this on)" OFF)

function(corvane_target_checks target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wpedantic -Wold-style-cast
                                           -Wmissing-declarations -Wnon-virtual-dtor)
  # GCC 12 warns falsely on std::string concatenation when optimising (its bug 105651).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(CORVANE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  set_property(TARGET ${target} PROPERTY CORVANE_CHECKED ON)
endfunction()

# Fails the configure when a target that compiles our code was made without the checks: a new
# library or program would otherwise build with none of them and nobody would notice.
function(corvane_require_target_checks dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(checked ${target} CORVANE_CHECKED)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT checked)
      message(FATAL_ERROR "${target} (in ${dir}) does not call corvane_target_checks(${target})")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    corvane_require_target_checks(${subdir})
  endforeach()
endfunction()
