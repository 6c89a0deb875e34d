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
