#!/usr/bin/env bash
# GIMP's own files, from GIMP in batch mode: an 8x8 image of two layers
# (XCF), and the same image flattened to grey as a brush and a pattern; and
# two brushes of the kinds GIMP ships (gimp-data).
# GIMP keeps its settings and caches in a home of this run's own.
#
#   make_gimp.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"

export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache \
    XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
gimp-console -i -n -d -f -b "
(let* ((img (car (gimp-image-new 8 8 RGB)))
       (a (car (gimp-layer-new img 8 8 RGB-IMAGE \"Background\" 100 LAYER-MODE-NORMAL)))
       (b (car (gimp-layer-new img 8 8 RGBA-IMAGE \"Top\" 50 LAYER-MODE-NORMAL))))
  (gimp-image-insert-layer img a 0 0)
  (gimp-image-insert-layer img b 0 -1)
  (gimp-drawable-fill a FILL-WHITE)
  (gimp-xcf-save 0 img a \"$out/image.xcf\" \"$out/image.xcf\")
  (let ((flat (car (gimp-image-flatten img))))
    (gimp-image-convert-grayscale img)
    (file-gbr-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img))
                   \"$out/brush.gbr\" \"brush.gbr\" 10 \"qvr brush\")
    (file-pat-save RUN-NONINTERACTIVE img (car (gimp-image-get-active-drawable img))
                   \"$out/pattern.pat\" \"pattern.pat\" \"qvr pattern\")))
" -b '(gimp-quit 0)' >/dev/null 2>&1
# A brush pipe and a parametric brush as GIMP's own data ships them.
cp /usr/share/gimp/2.0/brushes/Sketch/Pencil-03.gih "$out/pencil.gih"
cp /usr/share/gimp/2.0/brushes/Basic/Block-01.vbr "$out/block.vbr"
for made in image.xcf brush.gbr pattern.pat; do
    [[ -s $out/$made ]] || { echo "make_gimp.sh: GIMP did not write $made" >&2; exit 1; }
done
