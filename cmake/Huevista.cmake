# Small helpers shared by every folder's CMakeLists.txt.

find_package(GTest REQUIRED)
include(GoogleTest)

# Every test executable labelled "concurrency" joins this target, so the ThreadSanitizer build
# compiles just what it runs.
add_custom_target(concurrency_tests)
# Every test executable joins this target too. With the programs and libraries each test declares
# it starts or loads, it is what ctest runs: the sanitizer build compiles this and nothing else.
add_custom_target(test_programs)

# Every test program's sources start from one precompiled <gtest/gtest.h>, made once per build
# folder: parsing that header costs about as much as compiling a small test file. One header can
# serve every test program only if they are all compiled alike, so all of them are compiled as
# position-independent code, as the Qt ones must be. (The few test programs built for another
# instruction set turn it off with DISABLE_PRECOMPILE_HEADERS.)
add_library(hv_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/test_pch.cpp)
target_link_libraries(hv_test_pch PRIVATE GTest::gtest)
target_compile_options(hv_test_pch PRIVATE -fPIC)
target_precompile_headers(hv_test_pch PRIVATE <gtest/gtest.h>)

# hv_add_gtest(NAME name SOURCES a.cpp ... LIBS lib ... [LABELS label ...])
# One GoogleTest executable; its tests are discovered into ctest.
# Label "concurrency" marks tests that scripts/test also runs under ThreadSanitizer.
# Label "gui" marks tests that need Qt (run with QT_QPA_PLATFORM=offscreen).
function(hv_add_gtest)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${T_NAME} PRIVATE -fPIC)
  target_precompile_headers(${T_NAME} REUSE_FROM hv_test_pch)
  # Tests find the source tree and the build tree through these two definitions.
  target_compile_definitions(${T_NAME} PRIVATE
    HUEVISTA_SOURCE_DIR="${PROJECT_SOURCE_DIR}" HUEVISTA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  add_dependencies(test_programs ${T_NAME})
  if("concurrency" IN_LIST T_LABELS)
    add_dependencies(concurrency_tests ${T_NAME})
  endif()
  set(properties ENVIRONMENT QT_QPA_PLATFORM=offscreen TIMEOUT 300)
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME}
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# hv_add_bench(NAME name SOURCES a.cpp ... LIBS lib ...)
function(hv_add_bench)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  target_include_directories(${B_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()

# hv_library(name [STATIC|SHARED] SOURCES ... LIBS ...): a library of the system with the
# project root on its include path, so headers are included as "folder/file.h".
function(hv_library name)
  cmake_parse_arguments(L "SHARED" "" "SOURCES;LIBS" ${ARGN})
  if(L_SHARED)
    add_library(${name} SHARED ${L_SOURCES})
  else()
    add_library(${name} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(L_LIBS)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  endif()
endfunction()
