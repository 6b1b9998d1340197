#!/usr/bin/env bash
# XML vocabularies, each by a tool that writes it: COLLADA, X3D and 3MF
# packages (assimp), AMF and a 3MF package in ZIP64 (OpenSCAD), GPX, TCX
# and KML (gpsbabel), KML and GML (ogr2ogr), XLIFF (translate-toolkit's
# po2xliff), an OWL ontology as RDF/XML (raptor's rapper). The 3MF model
# part is the one assimp's package holds.
#
#   make_markup.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
export HOME=$work GPSBABEL_FREEZE_TIME=y  # gpsbabel's fixed time

cp "$here/sources/tetrahedron.stl" tet.stl
assimp export tet.stl "$out/tet.dae" -fcollada >/dev/null
assimp export tet.stl "$out/tet.x3d" -fx3d >/dev/null
assimp export tet.stl "$out/tet.3mf" -f3mf >/dev/null
unzip -p "$out/tet.3mf" 3D/3DModel.model >"$out/tet.model"
printf 'cube(1);\n' >cube.scad
openscad -q -o "$out/cube.amf" cube.scad
openscad -q -o "$out/cube.3mf" cube.scad

printf 'lat,lon,time,name\n52.0,4.0,2020-09-13T12:26:40Z,start\n52.001,4.002,2020-09-13T12:27:40Z,end\n' \
    >track.csv
gpsbabel -i unicsv -f track.csv -o gpx -F "$out/points.gpx"
gpsbabel -i unicsv -f track.csv -x transform,trk=wpt -o gtrnctr -F "$out/track.tcx"
gpsbabel -i unicsv -f track.csv -o kml -F "$out/points.kml"
ogr2ogr -q -f KML "$out/points-ogr.kml" track.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat
ogr2ogr -q -f GML points.gml track.csv -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat
cp points.gml "$out/points.gml"

printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Hello"\nmsgstr "Hallo"\n' >de.po
po2xliff --progress=none de.po "$out/de.xlf"
rapper -q -i turtle -o rdfxml-abbrev "$here/sources/ontology.ttl" >"$out/ontology.owl"
