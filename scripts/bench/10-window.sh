#!/bin/sh
# The window as a user sees it, side by side with the desktop notebooks Debian ships (CherryTree
# and Zim, each measured when its package is installed, skipped otherwise), all on one private
# X server (Xvfb, software drawing, so ratios count rather than absolute times):
#   - start-up to the first window, and to the screen standing still (painted);
#   - a link click to the next page fully painted: two pages of 30 paragraphs linking to each
#     other, a real XTest click, the page area grabbed about every 6.5 ms until it has stood
#     still for 1.5 s;
# then the window's own offscreen benchmark (link click, Back/Next/Previous/Home, start-up).
# ROUNDS (default 7) starts and CLICKS (default 15) clicks per program.
set -eu
BUILD_DIR=${BUILD_DIR:-build}
BIN=$(cd "$BUILD_DIR/bin" && pwd)
ROUNDS=${ROUNDS:-7}
CLICKS=${CLICKS:-15}
cmake --build "$BUILD_DIR" --target paint_probe >/dev/null 2>&1 || true
if [ ! -x "$BIN/paint_probe" ] || ! command -v Xvfb >/dev/null; then
    echo "   window: skipped (needs Xvfb and the X test libraries: scripts/setup-deps.sh)"
    exit 0
fi
PROBE="$BIN/paint_probe"

work=$(mktemp -d)
display=150
while [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
export DISPLAY=":$display" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
export XDG_DATA_HOME="$work/home/.local/share" XDG_CACHE_HOME="$work/home/.cache"
export QTWEBENGINE_DISABLE_SANDBOX=1
# No blinking caret and no fading scroll bars: the GTK programs' screens must come to rest too.
export GTK_OVERLAY_SCROLLING=0
mkdir -p "$HOME/.config/gtk-3.0"
printf '[Settings]\ngtk-cursor-blink=false\n' >"$HOME/.config/gtk-3.0/settings.ini"
sleep 1

# The same two pages for every program.
para="Some words about termites, numbats and the creek, long enough to wrap on a normal window like real notes do."
paragraphs() { i=1; while [ $i -le 30 ]; do printf "$1" "$i" "$para"; i=$((i + 1)); done; }
for p in A B; do
    other=B; n=3; [ $p = B ] && other=A && n=2
    { printf '<HTML><HEAD><TITLE>Page %s</TITLE></HEAD><BODY><P><A href="quor:%s">To page %s</A></P>' $p $n $other
      paragraphs '<P>Paragraph %s. %s</P>'
      printf '</BODY></HTML>'; } >"$work/$p.htm"
done
"$BIN/quortool" create "$work/quor/" >/dev/null
"$BIN/quortool" import "$work/quor/" "$work/A.htm" "$work/B.htm" >/dev/null
mkdir -p "$work/zim"
printf '[Notebook]\nversion=0.4\nname=bench\n' >"$work/zim/notebook.zim"
for p in A B; do
    other=B; [ $p = B ] && other=A
    { printf 'Content-Type: text/x-zim-wiki\nWiki-Format: zim 0.6\n\n====== Page %s ======\n[[%s|To page %s]]\n\n' $p $other $other
      paragraphs 'Paragraph %s. %s\n\n'; } >"$work/zim/$p.txt"
done
{ printf '<?xml version="1.0" encoding="UTF-8"?>\n<cherrytree>'
  for p in A B; do
      other=B; id=1; to=2; [ $p = B ] && other=A && id=2 && to=1
      printf '<node name="Page %s" unique_id="%s" prog_lang="custom-colors" tags="" readonly="0" custom_icon_id="0" is_bold="0" foreground="" ts_creation="0" ts_lastsave="0">' $p $id
      printf '<rich_text link="node %s">To page %s</rich_text><rich_text>\n' $to $other
      paragraphs 'Paragraph %s. %s\n\n'
      printf '</rich_text></node>'
  done
  printf '</cherrytree>\n'; } >"$work/bench.ctd"

median() { sort -n | awk '{v[NR]=$1} END {if (NR) print v[int((NR+1)/2)]; else print "-"}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (a == "-" || b == "-" || b == 0) print "-"; else printf "%.2f", a / b}'; }

# program name, command, click rectangle (x y w h) and link colour (blank: blue) on a fresh
# home with the screen above: each program's default window place.
programs="quorview"
command -v cherrytree >/dev/null && programs="$programs cherrytree"
command -v zim >/dev/null && programs="$programs zim"
run_cmd() {
    case $1 in
        quorview) echo "$BIN/quorview --page 2 $work/quor/" ;;
        cherrytree) echo "cherrytree $work/bench.ctd" ;;
        zim) echo "zim $work/zim A" ;;
    esac
}
click_area() {
    case $1 in
        quorview) echo "165 195 940 480" ;;
        cherrytree) echo "186 70 780 540 078307" ;;
        zim) echo "210 160 388 340" ;;
    esac
}

for prog in $programs; do
    : >"$work/$prog.window"
    : >"$work/$prog.painted"
    r=0
    while [ $r -lt "$ROUNDS" ]; do
        # shellcheck disable=SC2046
        "$PROBE" start $(run_cmd $prog) >"$work/out" 2>/dev/null || true
        awk '$1 == "window" && $2 >= 0 {print $2}' "$work/out" >>"$work/$prog.window"
        awk '$1 == "painted" && $2 >= 0 {print $2}' "$work/out" >>"$work/$prog.painted"
        r=$((r + 1))
    done
    # shellcheck disable=SC2046
    $(run_cmd $prog) >/dev/null 2>&1 &
    pid=$!
    sleep 5
    : >"$work/$prog.click"
    c=0
    while [ $c -lt "$CLICKS" ]; do
        # shellcheck disable=SC2046
        "$PROBE" click $(click_area $prog) 2>/dev/null | awk '$1 == "painted" {print $2}' >>"$work/$prog.click" || true
        c=$((c + 1))
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    eval "${prog}_window=$(median <"$work/$prog.window")"
    eval "${prog}_painted=$(median <"$work/$prog.painted")"
    eval "${prog}_click=$(median <"$work/$prog.click")"
    eval "${prog}_clicks=$(wc -l <"$work/$prog.click")"
done

line() {  # what, quorview's figure, then "name figure" pairs to compare with
    what=$1 mine=$2
    shift 2
    out=$(printf '   %-34s quorview %6s ms' "$what" "$mine")
    while [ $# -ge 2 ]; do
        out="$out$(printf '   %s %s ms (ratio %s)' "$1" "$2" "$(ratio "$mine" "$2")")"
        shift 2
    done
    echo "$out"
}
others() {  # the other programs' figures of one kind
    for prog in $programs; do
        [ $prog = quorview ] && continue
        eval "printf '%s %s ' $prog \$${prog}_$1"
    done
}
# shellcheck disable=SC2046
line "start-up to first window" "$quorview_window" $(others window)
# shellcheck disable=SC2046
line "start-up to screen at rest" "$quorview_painted" $(others painted)
# shellcheck disable=SC2046
line "link click to page painted" "$quorview_click" $(others click)
echo "   (medians: $ROUNDS starts and $CLICKS clicks each; click counts: quorview $quorview_clicks)"

# The window's own benchmark, offscreen.
QT_QPA_PLATFORM=offscreen QTWEBENGINE_CHROMIUM_FLAGS="--disable-gpu --disable-background-networking --disable-component-update" \
    "$BIN/mainform_bench" "$ROUNDS" 2>/dev/null | sed 's/^/   offscreen: /'
