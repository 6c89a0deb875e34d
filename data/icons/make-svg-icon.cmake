# Writes the scalable icon: the figure that frostelle-trace draws into a square of SIZE + 2
# pixels, less the one-pixel border its clearing rectangle leaves, as one closed path. The
# points stay on the pixel centres the window's pen covers; the stroke keeps that pen's one
# pixel at any rendering size.
#
# -DTRACE=frostelle-trace -DDEPTH=4 -DSIZE=256 -DFILL=#rrggbb -DOUTPUT=icon.svg
# -DFROM=calls (the tool's canvas calls) or FROM=svg (the figure path of its own SVG output)
# TRACE may be a command of several words joined by "|" (an emulator before the tool).
cmake_minimum_required(VERSION 3.25)

string(REPLACE "|" ";" TRACE "${TRACE}")

math(EXPR canvas "${SIZE} + 2")
set(common --depth ${DEPTH} --client ${canvas}x${canvas} --outer ${canvas}x${canvas} --panel 0)
if(FROM STREQUAL "svg")
    execute_process(COMMAND ${TRACE} ${common} -o ${OUTPUT}.figure.svg
        RESULT_VARIABLE status ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "frostelle-trace failed: ${errors}")
    endif()
    file(READ ${OUTPUT}.figure.svg figure)
    file(REMOVE ${OUTPUT}.figure.svg)
    # The path element with id="figure", its attributes in either order.
    string(REGEX MATCH "<path[^>]*id=\"figure\"[^>]*>" element "${figure}")
    if(NOT element MATCHES " d=\"([^\"]*)\"")
        message(FATAL_ERROR "no figure path in the tool's SVG")
    endif()
    # Pixel centres already; only the border comes off.
    string(REGEX MATCHALL "-?[0-9]+(\\.[0-9]+)?" numbers "${CMAKE_MATCH_1}")
    set(centre 0)
else()
    execute_process(COMMAND ${TRACE} ${common} --collapsed
        RESULT_VARIABLE status OUTPUT_VARIABLE calls ERROR_VARIABLE errors)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "frostelle-trace failed: ${errors}")
    endif()
    string(REGEX MATCHALL "(MoveTo|LineTo)\\(-?[0-9]+, -?[0-9]+\\)" points "${calls}")
    string(REGEX MATCHALL "-?[0-9]+" numbers "${points}")
    set(centre 1)
endif()

list(LENGTH numbers count)
if(count LESS 6)
    message(FATAL_ERROR "frostelle-trace drew no figure")
endif()

# x - 1 + 0.5 for a pixel x of the bordered square, written as an integer plus ".5".
function(shifted value out)
    if(centre)
        math(EXPR whole "${value} - 1")
        set(${out} "${whole}.5" PARENT_SCOPE)
    else()
        string(REGEX MATCH "^-?[0-9]+" whole "${value}")
        string(REGEX MATCH "\\.[0-9]+$" fraction "${value}")
        math(EXPR whole "${whole} - 1")
        set(${out} "${whole}${fraction}" PARENT_SCOPE)
    endif()
endfunction()

set(path "")
set(command "M")
math(EXPR last "${count} - 1")
foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET numbers ${i} x)
    list(GET numbers ${j} y)
    shifted(${x} x)
    shifted(${y} y)
    string(APPEND path "${command}${x} ${y}")
    set(command " ")
    if(i EQUAL 0)
        set(command "L")
    endif()
endforeach()

file(WRITE ${OUTPUT} "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"${SIZE}\" height=\"${SIZE}\" viewBox=\"0 0 ${SIZE} ${SIZE}\">
<title>Koch'sche Frostelle</title>
<path d=\"${path}Z\" fill=\"${FILL}\" stroke=\"#000000\" stroke-width=\"1\" stroke-linecap=\"square\" vector-effect=\"non-scaling-stroke\"/>
</svg>
")
