# Build helpers shared by every folder.
#
# Each folder keeps its library sources, its tests (*_test.cpp, beside the code) and its fuzz
# targets (*_fuzz.cpp) side by side; these helpers pick them up by name so that adding a unit
# does not mean editing the build.

# quor_glob_sources(OUT DIR): the library sources of DIR (no tests, fuzzers or mains).
function(quor_glob_sources out dir)
  file(GLOB srcs CONFIGURE_DEPENDS "${dir}/*.cpp")
  list(FILTER srcs EXCLUDE REGEX "_(test|qtest|fuzz|bench|main)\\.cpp$")
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# quor_add_gtest(NAME DIR LIBS...): one GoogleTest executable from DIR/*_test.cpp.
function(quor_add_gtest name dir)
  file(GLOB tests CONFIGURE_DEPENDS "${dir}/*_test.cpp")
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUOR_TESTDATA_DIR="${dir}/testdata"
    QUOR_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# quor_add_fuzzers(DIR LIBS...): every DIR/*_fuzz.cpp defines LLVMFuzzerTestOneInput.
# With QUOR_FUZZ (clang) each becomes a libFuzzer binary that scripts/test.sh runs for a
# short while; otherwise a small driver replays the files of DIR/testdata/<name>/ as a test,
# so inputs that once crashed stay as regression cases in every build.
function(quor_add_fuzzers dir)
  file(GLOB fuzzers CONFIGURE_DEPENDS "${dir}/*_fuzz.cpp")
  foreach(src IN LISTS fuzzers)
    get_filename_component(name ${src} NAME_WE)
    if(QUOR_FUZZ)
      add_executable(${name} ${src})
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
      target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    else()
      add_executable(${name} ${src} ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
      add_test(NAME ${name}_replay COMMAND ${name} ${dir}/testdata/${name})
    endif()
    target_link_libraries(${name} PRIVATE ${ARGN})
    set_property(GLOBAL APPEND PROPERTY QUOR_FUZZERS ${name})
  endforeach()
endfunction()

# quor_add_qttests(DIR LIBS...): every DIR/*_qtest.cpp is one Qt Test executable (one per window
# or dialog), run headless with the real browser engine. Tests that start the browser engine
# take turns, so two Chromium instances never fight over the two cores.
function(quor_add_qttests dir)
  file(GLOB qtests CONFIGURE_DEPENDS "${dir}/*_qtest.cpp")
  foreach(src IN LISTS qtests)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
    target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Test)
    target_compile_definitions(${name} PRIVATE
      QUOR_TESTDATA_DIR="${dir}/testdata"
      QUOR_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
      TIMEOUT 600
      RESOURCE_LOCK browser_engine
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1;QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu --disable-background-networking --disable-component-update")
    # The tests never speak to the desktop's session bus (no notifications pop up on it).
    set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT "DBUS_SESSION_BUS_ADDRESS=disabled:")
  endforeach()
endfunction()

# quor_add_unshared_test(NAME TARGET ARGS...): runs TARGET with ARGS once more in a private user
# and mount namespace (cmake/run_unshared.sh), so that its tests of notebooks that cannot be
# written really meet a read-only folder even when the tests run as root. Skipped where the
# system allows no such namespace.
function(quor_add_unshared_test name target)
  if(NOT TARGET ${target})
    return()
  endif()
  add_test(NAME ${name}
           COMMAND ${CMAKE_SOURCE_DIR}/cmake/run_unshared.sh $<TARGET_FILE:${target}> ${ARGN})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endfunction()

# quor_install_bin_link(PROGRAM): bin/PROGRAM as a relative link to the private program folder.
function(quor_install_bin_link program)
  file(RELATIVE_PATH target ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}
       ${CMAKE_INSTALL_PREFIX}/${QUOR_INSTALL_PROGDIR}/${program})
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(REMOVE \"\${link}\")
    file(CREATE_LINK \"${target}\" \"\${link}\" SYMBOLIC)
    message(STATUS \"Installing: \${link} -> ${target}\")")
endfunction()
