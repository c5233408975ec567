#include "nick_aura_look.h"

#include <array>

namespace {

struct Row
{
    const char *label;
    const char *emoji;
    quint32 colour;
};

// One row per aura, in declaration order.
constexpr std::array<Row, kNickAuraCount> kLooks{{
    {"Ninguna", "", 0xFF9E9E9Eu}, // none
    {"Corazón", "❤️", 0xFFE91E63u}, // heart
    {"Beso", "💋", 0xFFD81B60u}, // kiss
    {"Tormenta", "⛈️", 0xFF546E7Au}, // storm
    {"Estrellas", "🌟", 0xFFFFC107u}, // stars
    {"Notas", "🎵", 0xFF7E57C2u}, // notes
    {"Lunas", "🌙", 0xFF5C6BC0u}, // moons
    {"Flores", "🌸", 0xFFF06292u}, // flowers
    {"Mariposas", "🦋", 0xFF29B6F6u}, // butterflies
    {"Fuego", "🔥", 0xFFFF5722u}, // fire
    {"Avión", "✈️", 0xFF42A5F5u}, // airplane
    {"Sol", "☀️", 0xFFFFB300u}, // sunny
    {"Diamante", "💎", 0xFF00BCD4u}, // diamond
    {"Arcoíris", "🌈", 0xFFAB47BCu}, // rainbow
    {"Rayo", "⚡", 0xFFFDD835u}, // lightning
    {"Corona", "👑", 0xFFFFA000u}, // crown
    {"Trébol", "🍀", 0xFF43A047u}, // clover
    {"Olas", "🌊", 0xFF1E88E5u}, // waves
    {"Copo", "❄️", 0xFF81D4FAu}, // snowflake
    {"Brillo", "✨", 0xFFFFD54Fu}, // sparkle
    {"Huellas", "🐾", 0xFF8D6E63u}, // paw
    {"Cereza", "🍒", 0xFFC62828u}, // cherry
    {"Unicornio", "🦄", 0xFFBA68C8u}, // unicorn
    {"Cohete", "🚀", 0xFFEF5350u}, // rocket
    {"Gato", "🐱", 0xFFFFB74Du}, // cat
    {"Perro", "🐶", 0xFFA1887Fu}, // dog
    {"Zorro", "🦊", 0xFFFB8C00u}, // fox
    {"Panda", "🐼", 0xFF616161u}, // panda
    {"Pingüino", "🐧", 0xFF455A64u}, // penguin
    {"Tortuga", "🐢", 0xFF66BB6Au}, // turtle
    {"Delfín", "🐬", 0xFF039BE5u}, // dolphin
    {"Pulpo", "🐙", 0xFFEC407Au}, // octopus
    {"Mariquita", "🐞", 0xFFE53935u}, // ladybug
    {"Abeja", "🐝", 0xFFFBC02Du}, // bee
    {"Cangrejo", "🦀", 0xFFF4511Eu}, // crab
    {"Pez", "🐠", 0xFF26C6DAu}, // fish
    {"Fantasma", "👻", 0xFF90A4AEu}, // ghost
    {"Alien", "👽", 0xFF76FF03u}, // alien
    {"Calavera", "💀", 0xFF757575u}, // skull
    {"Diablo", "😈", 0xFF8E24AAu}, // devil
    {"Monstruo", "👾", 0xFF7C4DFFu}, // monster
    {"Mago", "🧙", 0xFF3949ABu}, // wizard
    {"Hada", "🧚", 0xFFF48FB1u}, // fairy
    {"Vampiro", "🧛", 0xFFB71C1Cu}, // vampire
    {"Calabaza", "🎃", 0xFFEF6C00u}, // pumpkin
    {"Zombi", "🧟", 0xFF558B2Fu}, // zombie
    {"Murciélago", "🦇", 0xFF424242u}, // bat
    {"Araña", "🕷️", 0xFF37474Fu}, // spider
    {"Bruja", "🧹", 0xFF6A1B9Au}, // witch
    {"Gato negro", "🐈‍⬛", 0xFF212121u}, // blackCat
    {"Telaraña", "🕸️", 0xFF78909Cu}, // spiderweb
    {"Encantada", "🏚️", 0xFF5D4037u}, // haunted
    {"Fiesta", "🎉", 0xFFFF4081u}, // party
    {"Confeti", "🎊", 0xFFE040FBu}, // confetti
    {"Globo", "🎈", 0xFFF44336u}, // balloon
    {"Regalo", "🎁", 0xFFD32F2Fu}, // gift
    {"Tarta", "🎂", 0xFFF8BBD0u}, // cake
    {"Galleta", "🍪", 0xFFA1662Fu}, // cookie
    {"Pizza", "🍕", 0xFFFF7043u}, // pizza
    {"Caramelo", "🍬", 0xFFEC407Au}, // candy
    {"Cóctel", "🍹", 0xFFFF8A65u}, // cocktail
    {"Piruleta", "🍭", 0xFFF06292u}, // lollipop
    {"Girasol", "🌻", 0xFFFBC02Du}, // sunflower
    {"Palmera", "🌴", 0xFF2E7D32u}, // palm
    {"Cactus", "🌵", 0xFF689F38u}, // cactus
    {"Seta", "🍄", 0xFFD84315u}, // mushroom
    {"Brote", "🌱", 0xFF7CB342u}, // seedling
    {"Hoja", "🍃", 0xFF4CAF50u}, // leaf
    {"Hierba", "🌿", 0xFF388E3Cu}, // herb
    {"Tulipán", "🌷", 0xFFE91E63u}, // tulip
    {"Concha", "🐚", 0xFFFFCCBCu}, // shell
    {"Ballena", "🐋", 0xFF1565C0u}, // whale
    {"Tiburón", "🦈", 0xFF607D8Bu}, // shark
    {"Medusa", "🪼", 0xFFCE93D8u}, // jellyfish
    {"Estrella", "⭐", 0xFFFFCA28u}, // star
    {"Cometa", "☄️", 0xFFFF7043u}, // comet
    {"Planeta", "🪐", 0xFF8D6E63u}, // planet
    {"OVNI", "🛸", 0xFF00E676u}, // ufo
    {"Ancla", "⚓", 0xFF0D47A1u}, // anchor
    {"Guitarra", "🎸", 0xFFBF360Cu}, // guitar
    {"Micrófono", "🎤", 0xFF9C27B0u}, // microphone
    {"Tambor", "🥁", 0xFFC62828u}, // drum
    {"Trofeo", "🏆", 0xFFFFB300u}, // trophy
    {"Fútbol", "⚽", 0xFF424242u}, // soccer
    {"Baloncesto", "🏀", 0xFFF57C00u}, // basketball
    {"Medalla", "🏅", 0xFFFFA000u}, // medal
    {"Mando", "🎮", 0xFF5E35B1u}, // gamepad
    {"Dado", "🎲", 0xFFD32F2Fu}, // dice
    {"Cristal", "🔮", 0xFF7B1FA2u}, // crystal
    {"Vela", "🕯️", 0xFFFFB74Du}, // candle
    {"Campana", "🔔", 0xFFFDD835u}, // bell
    {"Llave", "🔑", 0xFFFFC107u}, // key
    {"Escudo", "🛡️", 0xFF546E7Au}, // shield
    {"Árbol", "🎄", 0xFF2E7D32u}, // christmasTree
    {"Papá Noel", "🎅", 0xFFD32F2Fu}, // santa
    {"Muñeco", "⛄", 0xFF4FC3F7u}, // snowman
    {"Fuegos", "🎆", 0xFFFF6F00u}, // fireworks
    {"Brindis", "🥂", 0xFFFBC02Du}, // cheers
    {"Cupido", "💘", 0xFFF50057u}, // cupid
    {"Rosa", "🌹", 0xFFC2185Bu}, // rose
    {"Máscaras", "🎭", 0xFF6D4C41u}, // masks
    {"Pollito", "🐣", 0xFFFFEB3Bu}, // chick
    {"Playa", "🏖️", 0xFFFFB74Du}, // beach
    {"Volcán", "🌋", 0xFFE64A19u}, // volcano
    {"Tornado", "🌪️", 0xFF78909Cu}, // tornado
    {"Galaxia", "🌌", 0xFF311B92u}, // galaxy
    {"León", "🦁", 0xFFF9A825u}, // lion
    {"Tigre", "🐯", 0xFFEF6C00u}, // tiger
    {"Búho", "🦉", 0xFF795548u}, // owl
    {"Lobo", "🐺", 0xFF607D8Bu}, // wolf
    {"Dragón", "🐉", 0xFF2E7D32u}, // dragon
    {"Dinosaurio", "🦖", 0xFF558B2Fu}, // dino
    {"Rana", "🐸", 0xFF64DD17u}, // frog
    {"Flamenco", "🦩", 0xFFFF80ABu}, // flamingo
    {"Dónut", "🍩", 0xFFF48FB1u}, // donut
    {"Helado", "🍦", 0xFFFFE0B2u}, // icecream
    {"Fresa", "🍓", 0xFFE53935u}, // strawberry
    {"Café", "☕", 0xFF6D4C41u}, // coffee
    {"Cerveza", "🍺", 0xFFFFA000u}, // beer
    {"Vino", "🍷", 0xFF880E4Fu}, // wine
    {"Cascos", "🎧", 0xFF455A64u}, // headphones
    {"Osito", "🧸", 0xFFA1887Fu}, // teddy
    {"Bombilla", "💡", 0xFFFFEB3Bu}, // bulb
    {"Dinero", "💰", 0xFF43A047u}, // money
    {"Bomba", "💣", 0xFF263238u}, // bomb
    {"Espada", "⚔️", 0xFF90A4AEu}, // sword
    {"Varita", "🪄", 0xFF9575CDu}, // magicWand
    {"Paz", "☮️", 0xFF26A69Au}, // peace
    {"Yin yang", "☯️", 0xFF424242u}, // yinYang
    {"Infinito", "♾️", 0xFF5C6BC0u}, // infinity
    {"Cien", "💯", 0xFFE53935u}, // hundred
    {"Orgullo", "🏳️‍🌈", 0xFFEC407Au}, // pride
    {"Sevillanas", "💃", 0xFFC62828u}, // flamenco
    {"Toro", "🐂", 0xFF5D4037u}, // bull
    {"Paella", "🥘", 0xFFFFA000u}, // paella
}};

} // namespace

NickAuraLook nickAuraLook(NickAura aura)
{
    const auto i = std::size_t(aura);
    const Row &r = kLooks.at(i < kLooks.size() ? i : 0);
    return {QString::fromUtf8(r.label), QString::fromUtf8(r.emoji), r.colour};
}

QString nickAuraSymbol(NickAura aura)
{
    const QString emoji = nickAuraLook(aura).emoji;
    return emoji.isEmpty() ? QStringLiteral("❌") : emoji;
}
