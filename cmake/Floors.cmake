# The program's floors as libraries (layers.txt).
#
#   quillon_floor(<target> <library below>...)
#
# makes the floor's library, linking the libraries below it and nothing
# above. Static by default: the target <target>_links then links the
# floor's every object with the floors below it alone (a small program
# that is never run). With QUILLON_SHARED_FLOORS they are shared objects
# linked with --no-undefined, which checks the same as they are made.
# Either way a call from a floor to a function that only a higher floor
# defines does not link. The target quillon_floor_links builds the checks;
# the program's target depends on it, so that a build of `quillon` fails on
# such a call (and the CTest test Layering.FloorsLinkDown builds it too).
option(QUILLON_SHARED_FLOORS "Build the program's floors as shared libraries" OFF)
if(QUILLON_SHARED_FLOORS)
  set(QUILLON_FLOOR_TYPE SHARED)
  # The static libraries below the floors go into shared objects.
  set_target_properties(engine platform platform_settings mail PROPERTIES POSITION_INDEPENDENT_CODE ON)
else()
  set(QUILLON_FLOOR_TYPE STATIC)
endif()

add_custom_target(quillon_floor_links)

# The link check of a floor's library (the engine's and the platform's
# too, which their folders make).
function(quillon_floor_links name)
  get_target_property(type ${name} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    # Linked with --no-undefined, the library is its own check.
    add_dependencies(quillon_floor_links ${name})
    return()
  endif()
  add_executable(${name}_links EXCLUDE_FROM_ALL ${QUILLON_ROOT}/cmake/floor_links.cpp)
  target_link_libraries(${name}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  add_dependencies(quillon_floor_links ${name}_links)
endfunction()

function(quillon_floor name)
  add_library(${name} ${QUILLON_FLOOR_TYPE})
  target_include_directories(${name} PUBLIC ${QUILLON_ROOT})
  target_link_libraries(${name} PUBLIC ${ARGN})
  quillon_warnings(${name})
  # Every floor above the platform is a Qt program's code.
  quillon_precompile_qt(${name})
  if(QUILLON_SHARED_FLOORS)
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
  quillon_floor_links(${name})
endfunction()
