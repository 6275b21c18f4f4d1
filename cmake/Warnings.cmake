# Warnings on, and treated as errors, for every target of our own.
function(llk_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion -Werror)
endfunction()

# A Windows program of ours: wide-character entry (wmain or wWinMain) and the
# W calls, warnings as above, and its exe in build/<preset>/bin beside
# QuilloLLK.exe.
function(llk_windows_program target)
  target_compile_definitions(${target} PRIVATE UNICODE _UNICODE WIN32_LEAN_AND_MEAN)
  target_link_options(${target} PRIVATE -municode)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  llk_warnings(${target})
endfunction()
