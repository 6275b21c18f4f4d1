# The exe's own bytes, read by release-check (tools/release_check*.cpp), and
# in the 32-bit tree the release itself: built twice and compared, its zip,
# exe and debug file checked, and the zip's QuilloLLK.exe, the one players
# get, run under Wine. Included by tests/win32/CMakeLists.txt.
set(release_check ${LLK_HOST_TOOLS}/release-check)
set(release_checks bash ${CMAKE_SOURCE_DIR}/tests/release/release-checks.sh)
# The DLLs the program imports, all part of every Windows since XP (shell32
# too is there, but the program loads it only when the link is clicked).
set(system_dlls kernel32.dll,user32.dll,gdi32.dll,comctl32.dll,msvcrt.dll)

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  add_test(NAME exe.header COMMAND ${release_check} pe $<TARGET_FILE:QuilloLLK> --machine i386 --gui --subsystem-version 4.0)
  # The list differs by Debian release: MinGW-w64's runtime imports other
  # functions on each (release-checks.sh imports-list says which).
  add_test(NAME exe.imports COMMAND ${release_checks} imports ${release_check} $<TARGET_FILE:QuilloLLK> ${system_dlls})
else()
  # The 64-bit build, which is not shipped, runs on the same DLLs.
  add_test(NAME exe.header COMMAND ${release_check} pe $<TARGET_FILE:QuilloLLK> --machine amd64 --gui)
  add_test(NAME exe.imports COMMAND ${release_check} imports $<TARGET_FILE:QuilloLLK> --dlls ${system_dlls})
endif()
# std::terminate only aborts (app/terminate_handler.cpp), as libstdc++'s own
# handler does after writing to the standard error the program lacks.
add_test(NAME exe.terminate_handler COMMAND ${release_checks} terminate-handler $<TARGET_FILE:QuilloLLK>)
set_tests_properties(exe.header exe.imports exe.terminate_handler PROPERTIES LABELS exe TIMEOUT 60)

if(NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  return()
endif()

# ---- the release (label release: ctest --preset release)

set(release_out ${CMAKE_BINARY_DIR}/release-check)
# Built here, and in a clone of HEAD elsewhere, later, by another user: the
# two run side by side.
add_test(NAME release.build_here COMMAND ${release_checks} build-here ${release_out})
add_test(NAME release.build_clone COMMAND ${release_checks} build-clone ${release_out})
# One list each: a second set_tests_properties would replace the first's.
set_tests_properties(release.build_here PROPERTIES FIXTURES_SETUP "release_built;release_here" TIMEOUT 900)
set_tests_properties(release.build_clone PROPERTIES FIXTURES_SETUP release_built TIMEOUT 900)

add_test(NAME release.same_bytes COMMAND ${release_checks} same-bytes ${release_out})
add_test(NAME release.contents COMMAND ${release_checks} contents ${release_out} ${release_check} ${system_dlls})
set_tests_properties(release.same_bytes PROPERTIES FIXTURES_REQUIRED release_built TIMEOUT 120)
set_tests_properties(release.contents PROPERTIES FIXTURES_REQUIRED release_here TIMEOUT 120)

# The zip's QuilloLLK.exe, unchanged, beside the 32-bit practice game: End
# clears a full, a half and a hand-made board in solve-board's order, once it
# is closed its keys are free, and its link opens the address it was built
# with.
add_test(NAME release.zip_exe COMMAND ${release_checks} zip-exe ${release_out} ${CMAKE_BINARY_DIR}/bin/practice-game.exe)
set_tests_properties(release.zip_exe PROPERTIES FIXTURES_REQUIRED release_here FIXTURES_SETUP zip_exe TIMEOUT 60)
foreach(case end_clears close_frees_keys link_opens_address)
  llk_wine_test(release.ZipExe.${case} 300 "end-to-end" env LLK_BIN=${release_out}/zip-exe/bin
                LLK_LINK_ADDRESS_FILE=${release_out}/zip-exe/link-address
                bash ${CMAKE_SOURCE_DIR}/tests/win32/end_to_end.sh ${case})
  set_tests_properties(release.ZipExe.${case} PROPERTIES FIXTURES_REQUIRED "wine_session;zip_exe")
endforeach()

get_property(release_tests DIRECTORY PROPERTY TESTS)
foreach(test ${release_tests})
  if(test MATCHES "^release\\.")
    get_test_property(${test} LABELS labels)
    if(labels STREQUAL "NOTFOUND")
      set(labels "")
    endif()
    set_tests_properties(${test} PROPERTIES LABELS "${labels};release")
  endif()
endforeach()
