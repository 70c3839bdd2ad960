# Build rules shared by every folder.
#
#   zelmora_library(<folder> DEPS <targets...>)
#
# makes the static library zelmora_<folder> from every .cpp under the folder (tests/ and fuzz/
# excluded), its GoogleTest executable from tests/*.cpp (one CTest process per test, labelled by
# folder) and, with ZELMORA_FUZZ, one libFuzzer executable per fuzz/*.cpp.

add_library(zelmora_warnings INTERFACE)
target_compile_options(zelmora_warnings INTERFACE -Wall -Wextra $<$<BOOL:${ZELMORA_WERROR}>:-Werror>)
if(ZELMORA_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # The sanitizers' instrumentation makes g++ report uninitialised reads inside Boost's inlined
  # templates (Beast's parser) that the normal build does not see.
  target_compile_options(zelmora_warnings INTERFACE -Wno-maybe-uninitialized)
endif()

if(ZELMORA_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
elseif(ZELMORA_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
elseif(NOT ZELMORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZELMORA_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(ZELMORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "ZELMORA_FUZZ needs clang (CC=clang-14 CXX=clang++-14)")
  endif()
  # clang 14 cannot assemble coroutine frames with both coverage and its function-type check.
  # Undefined behaviour stops the run at its first report, so no such report passes a fuzz run.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                      -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_compile_definitions(BOOST_ASIO_HAS_CO_AWAIT=1)
endif()

# Beast/Asio translation units are heavy: at most two at a time.
set_property(GLOBAL APPEND PROPERTY JOB_POOLS heavy=2)

function(zelmora_library folder)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS" ${ARGN})
  set(target zelmora_${folder})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(tests|fuzz)/")
  if(NOT sources)  # a folder whose first sources have not landed yet
    set(sources ${CMAKE_CURRENT_BINARY_DIR}/empty.cpp)
    file(WRITE ${sources} "")
  endif()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} Threads::Threads PRIVATE zelmora_warnings)

  if(ZELMORA_TESTS AND NOT ZELMORA_FUZZ)
    file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tests)
      add_executable(${target}_tests ${tests})
      target_link_libraries(${target}_tests PRIVATE ${target} ${ARG_TEST_DEPS} GTest::gtest GTest::gmock
                            GTest::gtest_main zelmora_warnings)
      # The folders come at run time (cmake/TestPaths.h), so test objects do not depend on the checkout.
      target_compile_definitions(${target}_tests PRIVATE
        ZELMORA_SOURCE_DIR=ZelmoraTestSourceDir\(\) ZELMORA_BINARY_DIR=ZelmoraTestBinaryDir\(\))
      target_compile_options(${target}_tests PRIVATE -include ${PROJECT_SOURCE_DIR}/cmake/TestPaths.h)
      gtest_discover_tests(${target}_tests DISCOVERY_MODE PRE_TEST PROPERTIES LABELS ${folder}
                           DISCOVERY_TIMEOUT 60)
    endif()
  endif()

  if(ZELMORA_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
    foreach(src ${fuzzers})
      get_filename_component(name ${src} NAME_WE)
      add_executable(fuzz_${folder}_${name} ${src})
      target_link_libraries(fuzz_${folder}_${name} PRIVATE ${target} zelmora_warnings)
      target_link_options(fuzz_${folder}_${name} PRIVATE -fsanitize=fuzzer)
      set_property(GLOBAL APPEND PROPERTY ZELMORA_FUZZERS fuzz_${folder}_${name})
    endforeach()
  endif()
endfunction()
