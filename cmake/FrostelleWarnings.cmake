# Warnings for the project's own targets only; Qt's and GoogleTest's headers come in as system
# headers and stay quiet.
function(frostelle_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wconversion -Wshadow
        -Wnon-virtual-dtor -Woverloaded-virtual -Wsuggest-override)
    if(FROSTELLE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# 32-bit x86 computes float in x87 registers unless told otherwise, 80 bits wide, which draws
# other pixels; src/drawing/Extended.h refuses such a build. SSE2's float arithmetic costs no
# machine that runs the program: Debian's i386 Qt itself refuses to start without SSE2. emscripten
# names an x86 processor for its 32-bit wasm, whose float is float already.
if(NOT EMSCRIPTEN AND CMAKE_SIZEOF_VOID_P EQUAL 4 AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(i[3-6]86|x86|x86_64|AMD64)$")
    add_compile_options(-msse2 -mfpmath=sse)
endif()
