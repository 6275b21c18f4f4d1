# Where the window's link leads: the maker's page, where players report a
# problem. A build option, so that whoever publishes a release sets it without
# editing the code (scripts/release takes it from LLK_BLOG_ADDRESS in its
# environment and records it in BUILDINFO):
#
#   cmake --preset release -DLLK_BLOG_ADDRESS=https://example.org/quillo/
#
# The address is written into a C++ string literal (the configured header
# blog_address.h, which ui/main_window_layout.h includes) and handed to
# ShellExecuteW, so only an http:// or https:// address made of the characters
# a URI may hold (RFC 3986: ASCII letters, digits and -._~:/?#@!$&()*+,;=%,
# which leaves out quotes, backslashes, spaces, control characters and
# anything outside ASCII; write those percent-encoded) is taken, with a host
# after the scheme. Any other value stops the configuration here, before a
# compiler is even looked for.
#
# By default it is a placeholder that loads nothing, kept in the cache too so
# that scripts/release can tell a build made with it and say so.
set(LLK_PLACEHOLDER_BLOG_ADDRESS "https://blog.quillo.example/" CACHE INTERNAL
  "The default LLK_BLOG_ADDRESS, a placeholder that loads nothing")
set(LLK_BLOG_ADDRESS "${LLK_PLACEHOLDER_BLOG_ADDRESS}" CACHE STRING
  "Where the window's link leads, the maker's page: an http:// or https:// address")

if(NOT LLK_BLOG_ADDRESS MATCHES "^https?://[A-Za-z0-9][-A-Za-z0-9._~:/?#@!$&()*+,;=%]*$")
  message(FATAL_ERROR "LLK_BLOG_ADDRESS is \"${LLK_BLOG_ADDRESS}\": it must be an http:// or https:// "
    "address with a host, made only of the characters a URI may hold (letters, digits and "
    "-._~:/?#@!$&()*+,;=%), with no quote, space, backslash or control character; write others "
    "percent-encoded")
endif()

# The configured headers' folder (this one and Version.cmake's version.h),
# given only to the code that includes them (ui/, its tests, the version
# resource): the core and the tools, compiled with the very same arguments in
# the host tools' tree and the Linux tree, are then taken from the compiler
# cache by the second tree.
set(LLK_CONFIGURED_DIR ${CMAKE_BINARY_DIR}/configured)
configure_file(${CMAKE_CURRENT_LIST_DIR}/blog_address.h.in ${LLK_CONFIGURED_DIR}/blog_address.h @ONLY)
