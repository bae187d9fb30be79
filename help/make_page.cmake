# Makes one file of a converter's help from its source, at build time:
#   cmake -DIN=source -DOUT=result -DVARS=converter.cmake [-DPARTS=folder]
#         [-DCHARSET=windows-1252] -P make_page.cmake
# @NAME@ is replaced by the converter's value of NAME, so a page common to both converters is
# written once; @PARTE_X_Y@ by the file x-y.html of PARTS, a piece that pages of both
# converters share. The sources are UTF-8. Pages leave with every letter outside ASCII written as an
# HTML entity, so no viewer can misread them whatever character set it assumes; the help
# project's own files (.hhp, .hhc, .hhk), which the compiler and the Windows viewer read as
# 8-bit text, leave in Windows-1252 (CHARSET).
cmake_minimum_required(VERSION 3.20)
include(${VARS})
if(PARTS)
  file(GLOB parts ${PARTS}/*.html)
  foreach(part IN LISTS parts)
    get_filename_component(name ${part} NAME_WE)
    string(TOUPPER "PARTE_${name}" name)
    string(REPLACE "-" "_" name "${name}")
    file(READ ${part} text)
    string(REGEX REPLACE "\n$" "" ${name} "${text}")
  endforeach()
endif()
file(READ ${IN} text)
# Two passes: a converter's value may itself name another value.
foreach(pass 1 2)
  string(REGEX MATCHALL "@[A-Z_0-9]+@" used "${text}")
  foreach(name IN LISTS used)
    string(REPLACE "@" "" name "${name}")
    if(NOT DEFINED ${name})
      message(FATAL_ERROR "${IN}: unknown variable ${name}")
    endif()
  endforeach()
  string(CONFIGURE "${text}" text @ONLY)
endforeach()

if(CHARSET)
  get_filename_component(dir ${OUT} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(WRITE ${OUT}.utf8 "${text}")
  execute_process(COMMAND iconv -f UTF-8 -t ${CHARSET} INPUT_FILE ${OUT}.utf8 OUTPUT_FILE ${OUT}
                  RESULT_VARIABLE failed ERROR_VARIABLE why)
  file(REMOVE ${OUT}.utf8)
  if(failed)
    message(FATAL_ERROR "${IN}: cannot convert to ${CHARSET}: ${why}")
  endif()
  return()
endif()

set(entities
  á aacute é eacute í iacute ó oacute ú uacute ü uuml ñ ntilde
  Á Aacute É Eacute Í Iacute Ó Oacute Ú Uacute Ü Uuml Ñ Ntilde
  ¿ iquest ¡ iexcl « laquo » raquo º ordm ª ordf · middot × times
  – ndash — mdash … hellip “ ldquo ” rdquo ‘ lsquo ’ rsquo → rarr ↔ harr € euro)
list(LENGTH entities n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET entities ${i} letter)
  list(GET entities ${j} name)
  string(REPLACE "${letter}" "&${name};" text "${text}")
endforeach()

# Anything left outside printable ASCII has no entity above: say which, rather than ship it.
string(REGEX REPLACE "[\t\r\n -~]" "" rest "${text}")
if(NOT rest STREQUAL "")
  message(FATAL_ERROR "${IN}: no entity for these characters: ${rest}")
endif()
file(WRITE ${OUT} "${text}")
