#!/usr/bin/env bash
# GIS data and 3D models, each by the tool that writes it: ogr2ogr
# (gdal-bin) writes ESRI Shapefiles of points and of polylines, assimp
# (assimp-utils) a glTF binary model.
#
#   make_fixtures.sh OUT_FOLDER
source "$(dirname "$0")/../../fixtures/fixture_script.sh"
printf 'lon,lat,name\n4.0,52.0,a\n4.5,52.5,b\n5.0,53.0,c\n' >points.csv
ogr2ogr -q -f "ESRI Shapefile" -lco DBF_DATE_LAST_UPDATE=2020-09-13 shapes points.csv \
    -oo X_POSSIBLE_NAMES=lon -oo Y_POSSIBLE_NAMES=lat
printf 'id,wkt\n1,"LINESTRING (0 0,1 1,2 0)"\n2,"LINESTRING (5 5,6 7)"\n' >lines.csv
ogr2ogr -q -f "ESRI Shapefile" -lco DBF_DATE_LAST_UPDATE=2020-09-13 shapes lines.csv \
    -oo GEOM_POSSIBLE_NAMES=wkt -oo KEEP_GEOM_COLUMNS=NO
for name in points lines; do
    cp shapes/$name.shp shapes/$name.shx "$out/"
done
printf 'solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n' >triangle.stl
printf 'endloop\nendfacet\nendsolid t\n' >>triangle.stl
assimp export triangle.stl "$out/triangle.glb" -fglb2 >/dev/null
