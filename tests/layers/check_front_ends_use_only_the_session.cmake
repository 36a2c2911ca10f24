# Fails when a front-end that only draws (the window, the page's binding)
# uses a name that the machine or the program text declares: what it shows
# comes from the session in the session's own names, and of the program text
# it uses only the rules of program files (program_text/text_file.h).
#
# The names are those each header of machine/ and program_text/ declares at
# namespace scope (types, aliases, functions, constants), read from the
# headers as they stand. A front-end's source is read without its comments,
# strings and preprocessor lines, and a name counts where it stands as a word
# of its own that is not a member reached by "." or "->" (a member of the
# session may share a free function's name) nor the part after "::" of a
# scope other than kestrin's (the scope itself is a name that counts), nor
# one the file declares as its own function, variable or member.
# Usage: cmake -DSOURCE_DIR=<project> -P check_front_ends_use_only_the_session.cmake
#   [-DSOURCES=<file;...>]  the front-end files to read instead of ui/ and web/

cmake_minimum_required(VERSION 3.25)

# The text of a C++ file without comments, string and character literals
# (each left as a blank) and preprocessor lines.
function(code_of file result)
  file(READ "${file}" text)
  set(code "")
  while(NOT text STREQUAL "")
    string(REGEX MATCH "^[^\"'/]+" plain "${text}")
    if(plain)
      string(APPEND code "${plain}")
      string(LENGTH "${plain}" length)
      string(SUBSTRING "${text}" ${length} -1 text)
      if(text STREQUAL "")
        break()
      endif()
    endif()
    string(SUBSTRING "${text}" 0 2 start)
    if(start STREQUAL "//")
      string(FIND "${text}" "\n" end)
      if(end EQUAL -1)
        set(text "")
      else()
        string(SUBSTRING "${text}" ${end} -1 text)
      endif()
    elseif(start STREQUAL "/*")
      string(FIND "${text}" "*/" end)
      if(end EQUAL -1)
        set(text "")
      else()
        math(EXPR end "${end} + 2")
        string(SUBSTRING "${text}" ${end} -1 text)
        string(APPEND code " ")
      endif()
    elseif(start MATCHES "^[\"']")
      string(SUBSTRING "${start}" 0 1 quote)
      string(REGEX MATCH "^${quote}([^${quote}\\\\\n]|\\\\.)*${quote}?" literal "${text}")
      string(LENGTH "${literal}" length)
      string(SUBSTRING "${text}" ${length} -1 text)
      string(APPEND code " ")
    else()
      string(APPEND code "/")
      string(SUBSTRING "${text}" 1 -1 text)
    endif()
  endwhile()
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" code "${code}")
  set(${result} "${code}" PARENT_SCOPE)
endfunction()

set(keywords alignas auto bool char class const constexpr consteval constinit
    double enum explicit extern float inline int long noexcept operator short
    signed static struct template typename union unsigned using virtual void
    volatile)

# The names a header declares at namespace scope.
function(declared_names file result)
  code_of("${file}" code)
  # Namespaces open without a body of their own; the bodies of everything
  # else (classes, functions, initialisers) and every parameter list go.
  string(REGEX REPLACE "namespace[ \t\n]+[A-Za-z0-9_:]*[ \t\n]*{" ";" code "${code}")
  string(REGEX REPLACE "\\[\\[[^]]*\\]\\]" " " code "${code}")
  set(before "")
  while(NOT code STREQUAL before)
    set(before "${code}")
    string(REGEX REPLACE "{[^{}]*}" ";" code "${code}")
    string(REGEX REPLACE "\\([^()]*\\)" "#" code "${code}")
  endwhile()
  string(REPLACE "}" ";" code "${code}")
  string(REGEX REPLACE "template[ \t\n]*<[^<>]*>" " " code "${code}")
  string(REPLACE "::" "@@" code "${code}")
  set(names "")
  string(REPLACE ";" "\n" statements "${code}")
  string(REGEX MATCHALL "[^\n]+" statements "${statements}")
  foreach(statement IN LISTS statements)
    # The declared name is the last word before a parameter list, an
    # initialiser, an array's bound or a base or underlying type.
    string(REGEX REPLACE "[#=[:].*" "" head "${statement}")
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_@]*" words "${head}")
    if(NOT words)
      continue()
    endif()
    list(GET words -1 name)
    if(name MATCHES "@" OR name IN_LIST keywords)
      continue()
    endif()
    list(APPEND names "${name}")
  endforeach()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

file(GLOB headers "${SOURCE_DIR}/machine/*.h" "${SOURCE_DIR}/program_text/*.h")
set(allowed "")
declared_names("${SOURCE_DIR}/program_text/text_file.h" allowed)
set(forbidden "")
foreach(header IN LISTS headers)
  if(header STREQUAL "${SOURCE_DIR}/program_text/text_file.h")
    continue()
  endif()
  declared_names("${header}" names)
  list(APPEND forbidden ${names})
endforeach()
list(REMOVE_DUPLICATES forbidden)
list(REMOVE_ITEM forbidden ${allowed})
if(SHOW_NAMES)
  list(JOIN forbidden " " shown)
  message("${shown}")
endif()
list(LENGTH forbidden count)
if(count LESS 50)
  message(FATAL_ERROR "Only ${count} names read from machine/ and program_text/: "
                      "the reading of the headers has gone wrong")
endif()

if(NOT DEFINED SOURCES)
  file(GLOB_RECURSE SOURCES "${SOURCE_DIR}/ui/*.h" "${SOURCE_DIR}/ui/*.cpp"
       "${SOURCE_DIR}/web/*.cpp")
endif()
# Words after which a name is no declaration of the file's own: a call or a
# value, a forward declaration, a base.
set(not_types alignof and case class co_await co_return co_yield delete else
    enum final friend namespace new not or override private protected public
    return sizeof struct throw typename union using virtual)
set(offenders "")
foreach(source IN LISTS SOURCES)
  code_of("${source}" code)
  string(REGEX REPLACE "(\\.|->)[ \t\n]*[A-Za-z_][A-Za-z0-9_]*" " " code "${code}")
  string(REGEX REPLACE "kestrin[ \t\n]*::" " " code "${code}")
  string(REGEX REPLACE "::[ \t\n]*[A-Za-z_][A-Za-z0-9_]*" " " code "${code}")
  # A function, variable or member the front-end declares itself (a type,
  # then its name and its parameters, value or end) is its own, and so is
  # the name wherever that file uses it.
  set(own "")
  string(REPLACE ";" "@" code "${code}")  # no list separators in the matches
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*[ \t\n&*]+[A-Za-z_][A-Za-z0-9_]*[ \t\n]*[({=@]"
         declarations "${code}")
  foreach(declaration IN LISTS declarations)
    string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" pair "${declaration}")
    list(GET pair 0 type)
    list(GET pair 1 name)
    if(NOT type IN_LIST not_types)
      list(APPEND own "${name}")
    endif()
  endforeach()
  string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*" words "${code}")
  list(REMOVE_DUPLICATES words)
  set(used "")
  foreach(word IN LISTS words)
    if(word IN_LIST forbidden AND NOT word IN_LIST own)
      list(APPEND used "${word}")
    endif()
  endforeach()
  if(used)
    list(JOIN used ", " shown)
    list(APPEND offenders "${source}: ${shown}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n  " shown)
  message(FATAL_ERROR "A front-end uses names of the machine or the program text:\n  ${shown}")
endif()
