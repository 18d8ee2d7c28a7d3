# Runs the real `cmake --install` of the build tree into prepared roots and checks which of the
# shipped files it laid out and which of the user's files it left alone.
file(REMOVE_RECURSE "${WORK}")
file(GLOB_RECURSE demoQuotes RELATIVE "${DEMO_STAGE}" "${DEMO_STAGE}/Quotazioni/*.tvr")
list(LENGTH demoQuotes count)
if(NOT count EQUAL 10)
    message(FATAL_ERROR "expected the ten quote files of the Demo, found: ${demoQuotes}")
endif()
list(GET demoQuotes 0 usersQuotes)

function(install_into root)
    execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${root}"
        RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "cmake --install into ${root} failed: ${err}")
    endif()
endfunction()

function(write path text)
    get_filename_component(dir "${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${dir}")
    file(WRITE "${path}" "${text}")
endfunction()

function(expect_same file expected)
    if(NOT EXISTS "${file}")
        message(SEND_ERROR "missing: ${file}")
        return()
    endif()
    file(SHA256 "${file}" got)
    file(SHA256 "${expected}" want)
    if(NOT got STREQUAL want)
        message(SEND_ERROR "${file} is not ${expected}")
    endif()
endfunction()

function(expect_text file text)
    file(READ "${file}" got)
    if(NOT got STREQUAL text)
        message(SEND_ERROR "${file} was replaced: it holds no longer \"${text}\"")
    endif()
endfunction()

# a new root: the Demo with its history and the registry that remembers it
set(root "${WORK}/new root")
install_into("${root}")
expect_same("${root}/Archivio/Archivio.tvr" "${DEMO_STAGE}/Archivio/Archivio.tvr")
expect_same("${root}/Archivio/Impostazioni.tvr" "${STAGE}/Archivio/Impostazioni.tvr")
expect_same("${root}/Archivio/1.por" "${STAGE}/Archivio/1.por")
foreach(quotes IN LISTS demoQuotes)
    expect_same("${root}/${quotes}" "${DEMO_STAGE}/${quotes}")
endforeach()

# installed again after the user's own changes: every data file stays as the user left it
write("${root}/${usersQuotes}" "the user's quotes")
write("${root}/Archivio/Archivio.tvr" "the user's registry")
install_into("${root}")
expect_text("${root}/${usersQuotes}" "the user's quotes")
expect_text("${root}/Archivio/Archivio.tvr" "the user's registry")

# a root with a user's quote file of a Demo stock and no registry: the file is kept, the other
# Demo stocks get theirs, and the registry does not claim the user's file ends with the Demo
set(root "${WORK}/root with quotes")
write("${root}/${usersQuotes}" "the user's quotes")
install_into("${root}")
expect_text("${root}/${usersQuotes}" "the user's quotes")
expect_same("${root}/Archivio/Archivio.tvr" "${STAGE}/Archivio/Archivio.tvr")
foreach(quotes IN LISTS demoQuotes)
    if(NOT quotes STREQUAL usersQuotes)
        expect_same("${root}/${quotes}" "${DEMO_STAGE}/${quotes}")
    endif()
endforeach()

# a root with a user's registry: no Demo history beside it, since the registry does not know it
set(root "${WORK}/root with a registry")
write("${root}/Archivio/Archivio.tvr" "the user's registry")
install_into("${root}")
expect_text("${root}/Archivio/Archivio.tvr" "the user's registry")
foreach(quotes IN LISTS demoQuotes)
    if(EXISTS "${root}/${quotes}")
        message(SEND_ERROR "a Demo quote file beside the user's registry: ${quotes}")
    endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
