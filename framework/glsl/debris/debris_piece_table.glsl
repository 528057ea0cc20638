// The piece table: what drawing a piece needs that does not depend on the pixel, worked out
// once a frame into 96 columns, one row per group below, so that a pixel's visit to a piece
// reads a few texels instead of redoing the projection, the angles and the lighting.
uniform sampler2D tableTex;

const int kRowReach = 0;   // centre x, y (P space); reach squared, -1 when not drawn; distance limit from the travel segment
const int kRowShadow = 1;  // shadow band top (uv y), floor line (P y), spread; 1 in front, 0 behind
const int kRowFrame = 2;   // origin of the local frame x, y; blur squeeze; size
const int kRowAxes = 3;    // travel direction x, y; cos and sin of the angle
const int kRowFade = 4;    // foreshortening; end of life; depth factor; life fade
const int kRowTone = 5;    // variety; far dimming; nearness to the floor; diffuse light
const int kRowShape = 6;   // the shape's own values (see the piece program)
const int kRowStreak = 7;  // the travel segment's ends (drops and sparks)
const int kRowExtra = 8;   // shadow strength; gas divisor; spark twinkle; specular
const int kRowBounds = 9;  // reach radius, -1 when not drawn; segment half-width, -1 when none; shadow half-width, -1 when none
const int kTableRows = 10;

vec4 pieceRow(int row, int i) { return texelFetch(tableTex, ivec2(i, row), 0); }
