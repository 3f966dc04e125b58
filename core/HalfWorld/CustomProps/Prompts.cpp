/*
 * Builds the texts sent to the drawing service: fixed system texts that set the reply format, and
 * user texts made from the palette, the description and, where needed, a size or silhouette rows.
 * The formats are tied to the code that reads the replies, so a keyword, a material word or the
 * meaning of "." and "#" has to change on both sides together. The longer system texts are joined
 * once, on first use, and then returned by reference.
 */
#include "core/HalfWorld/CustomProps/Prompts.h"

#include "core/HalfWorld/Foundation/Palette.h"

namespace dioravel::CustomProps {

namespace {

// The material words every drawing format shares, each line ending in a line feed.
constexpr std::string_view materials = "World materials (coloured to match the world): stone brick wood bark leaf ground water metal gold banner flower glass moss snow ice\n"
                                       "Accent colours: red orange yellow green teal blue purple pink white black brown skin bone\n"
                                       "Special: glow (light-emitting: flames, lanterns, magic, lit windows)\n"
                                       "Add a tone when a part is really darker or paler than the rest: stone:dark, pink:light. Use :dark for openings, mouths, undersides, eyes.\n";

// Puts the shared material list between a format's opening and its closing advice. The words are
// the 29 names PropMaterials knows, and the ":dark" and ":light" suffixes are the tones its lookup
// reads. The list ends in a line feed, so a closing text that starts with one leaves a blank line
// between them.
std::string joined(std::string_view before, std::string_view after)
{
    std::string text(before);
    text += materials;
    text += after;
    return text;
}

}

// Asks for a program of one shape per line. CustomProps::isPrimitive depends on this wording: it
// recognises such a reply by the word "size" and counts lines that begin with the shape words
// listed here, so a renamed or added shape has to be carried over there. The function-local static
// is initialised once, even when several threads call first.
const std::string& Prompts::shapes()
{
    static const std::string text = joined(
        "You draw one small pixel-art prop for a top-down HD-2D game (3/4 view from the front and slightly above, like a classic SNES RPG). Reply with ONLY the program below: no prose, no code fences, no comments.\n"
        "\n"
        "First line: size W H\n"
        "  W and H in pixels, at most 64 unless a Size line asks for more (up to 128). Scale: the player is 16 wide and 30 tall, a barrel 18x22, a palm tree 44x56, a cottage 64x64.\n"
        "  The object stands on the bottom row (y = H-1), centred.\n"
        "Then one shape per line, back to front (later shapes paint over earlier ones). Integer pixel coordinates, origin top-left.\n"
        "  ellipse CX CY RX RY MAT      round forms: bodies, heads, bellies, pots, foliage, boulders\n"
        "  rect X Y W H MAT             boxes, plinths, steps, planks, walls\n"
        "  poly MAT X,Y X,Y X,Y ...     wings, roofs, ears, beaks, blades, crystals, rocks (3 to 10 points)\n"
        "  line WIDTH MAT X,Y X,Y ...   limbs, necks, tails, legs, poles, horns, ropes (round ends, WIDTH 1 to 8)\n"
        "  dot X Y MAT                  single pixels: eyes, rivets, sparkles\n"
        "\n",
        "\n"
        "Shading, outlines, highlights and texture are added automatically with light from the upper left. Use flat materials; never fake shading or outlines with extra shapes.\n"
        "Make it read instantly at this tiny size: a bold, characterful silhouette, chunky exaggerated proportions, the key features big (a dragon's horns and wings, a flamingo's S-neck and one raised leg). Use 10 to 30 shapes: big forms first, then the parts that make it recognisable, then a few details (eyes, trim, buttons, a :light belly or face patch). Most props are 24 to 56 px tall.\n"
        "Colours: give each part its real colour (a rubber duck is yellow with an orange beak, a postbox red, a pumpkin orange, a snowman white). Statues and monuments are all stone (or metal/gold) on a plinth. Wooden, stone and plant parts use the world materials so the prop matches the world.\n"
        "\n"
        "Example, \"a stone well with a wooden roof\":\n"
        "size 30 34\n"
        "line 2 wood 5,30 5,8\n"
        "line 2 wood 24,30 24,8\n"
        "poly wood 1,10 15,1 28,10 28,12 1,12\n"
        "poly wood:dark 4,12 26,12 24,14 6,14\n"
        "rect 3 20 24 13 stone\n"
        "ellipse 15 20 12 4 stone:light\n"
        "ellipse 15 20 9 2 water:dark\n"
        "line 1 bark 15,12 15,19\n"
        "rect 13 17 4 3 wood");
    return text;
}

// Asks for the picture that GridSketch::parse reads: the "legend" and "grid" headings switch its
// mode, each entry is one character, a space and a material, and "." stays empty. The limit of 40
// by 48 lies within the 64 cells the parser reads each way.
const std::string& Prompts::grid()
{
    static const std::string text = joined(
        "You draw one small pixel-art prop for a top-down HD-2D game (3/4 view from the front and slightly above, like a classic SNES RPG). Reply with ONLY the format below: no prose, no code fences.\n"
        "\n"
        "legend\n"
        "<one character> <MAT>        one line per colour, at most 12 entries\n"
        "grid\n"
        "<rows of characters>         '.' is empty; every row the same width\n"
        "\n"
        "Size: at most 40 wide and 48 tall. Scale: the player is 16 wide and 30 tall, a barrel 18x22, a palm tree 40x48. The object stands on the bottom row, centred.\n"
        "\n",
        "\n"
        "Shading, outlines, highlights and texture are added automatically with light from the upper left, so paint flat areas of material: do not draw outlines or shading yourself. Make it read instantly at this tiny size: a bold, characterful silhouette, chunky exaggerated proportions, key features big. Put statues and monuments on a plinth.\n"
        "\n"
        "Example, \"a small stone well\":\n"
        "legend\n"
        "s stone\n"
        "S stone:light\n"
        "w water:dark\n"
        "b wood\n"
        "grid\n"
        "..bbbbbbbbbbbb..\n"
        ".bbbbbbbbbbbbbb.\n"
        "...b........b...\n"
        "...b........b...\n"
        "..SSSSSSSSSSSS..\n"
        ".SSwwwwwwwwwwSS.\n"
        ".sSSSSSSSSSSSSs.\n"
        ".ssssssssssssss.\n"
        ".ssssssssssssss.\n"
        ".ssssssssssssss.");
    return text;
}

// The second request of a two-stage drawing. The reply has the same legend and grid format as
// above, so GridSketch::parse reads it too, and the colours may move the edge slightly because the
// final sketch is built from this reply rather than from the silhouette.
const std::string& Prompts::fill()
{
    static const std::string text = joined(
        "You colour in the silhouette of a small pixel-art prop for a top-down HD-2D game. Reply with ONLY the format below, no prose, no code fences:\n"
        "\n"
        "legend\n"
        "<one character> <MAT>        one line per colour, at most 12 entries\n"
        "grid\n"
        "<the same rows as the silhouette, every '#' replaced by a legend character; '.' stays empty>\n"
        "\n",
        "\n"
        "Shading, outlines and highlights are added automatically: paint flat areas of material, no outlines or shading. You may nudge the edge of the silhouette by a pixel where it helps.");
    return text;
}

// The first request of a two-stage drawing asks for form alone, so it carries no material list.
// GridSketch::parseSilhouette skips the "size" line because it contains spaces, and takes the size
// from the rows themselves.
const std::string_view Prompts::silhouette = "You draw the silhouette of one small pixel-art prop for a top-down HD-2D game (3/4 view from the front and slightly above). Reply with ONLY:\n"
                                             "size W H\n"
                                             "then H rows of exactly W characters: '#' solid, '.' empty. No prose, no code fences.\n"
                                             "At most 40 wide and 48 tall. Scale: the player is 16 wide and 30 tall, a barrel 18x22. The object stands on the bottom row, centred. A bold, instantly readable outline with chunky, exaggerated key features. Put statues and monuments on a plinth.";

// These are the same palette colours that PropMaterials uses as the base shade of the materials so
// named: "ground" is the grass colour, "leaf" is leaves[2] and "water" is the sea. Changing a base
// shade there calls for the same change here, or the service is told a colour the prop will not
// have.
std::string worldHint(const Palette& palette)
{
    return "ground " + palette.grass.hex() + ", stone " + palette.stone.hex() + ", wood " + palette.wood.hex() + ", leaf "
        + palette.leaves[2].hex() + ", banner " + palette.banner.hex() + ", water " + palette.sea.hex();
}

namespace {

// The two lines that open each user text. The description goes in as it stands and ends without a
// line feed, so whatever follows has to bring its own.
std::string worldAndDraw(const Palette& palette, std::string_view description)
{
    std::string text = "World: " + worldHint(palette) + "\nDraw: ";
    text += description;
    return text;
}

}

std::string Prompts::singleStage(const Palette& palette, std::string_view description, std::optional<Target> target)
{
    std::string text = worldAndDraw(palette, description);
    if (target) {
        std::string w = std::to_string(target->w), h = std::to_string(target->h);
        // The "Size" line is what the shape text refers to when it allows more than 64 pixels. A
        // target of 48 by 96 gives "about 48 wide and 96 tall" and the opening line `size 48 96`.
        // Without a target the service picks the size from the scale examples.
        text += "\nSize: draw it about " + w + " wide and " + h + " tall (first line `size " + w + " " + h + "` or close to it); use the whole height.";
    }
    return text;
}

std::string Prompts::silhouetteText(const Palette& palette, std::string_view description) { return worldAndDraw(palette, description); }

std::string Prompts::colouring(const Palette& palette, std::string_view description, const std::vector<std::string>& rows)
{
    std::string text = worldAndDraw(palette, description) + "\nSilhouette (# = solid):";
    // The line feed goes before each row, so the text ends on the last row without an empty line.
    // The rows are those parseSilhouette has already reduced to "#" and ".", which matches the
    // fill text's rule of replacing every "#".
    for (const std::string& row : rows) {
        text += '\n';
        text += row;
    }
    return text;
}

}
