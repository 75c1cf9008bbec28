# QW_HARDENING: the hardening Debian builds its own packages with
# (dpkg-buildflags), for a build that is to be packed. Included before the
# module folders, so that every target gets the options; sanitizer and fuzzing
# builds bring their own checks instead.
option(QW_HARDENING "Build with fortified functions, stack protector and full RELRO" OFF)
if(QW_HARDENING)
  if(QW_SANITIZE OR QW_FUZZ)
    message(FATAL_ERROR "QW_HARDENING is for a build to be packed, not for one with QW_SANITIZE or QW_FUZZ")
  endif()
  add_compile_options(-D_FORTIFY_SOURCE=2 -fstack-protector-strong -fstack-clash-protection)
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64|i.86")
    add_compile_options(-fcf-protection)
  endif()
  add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
