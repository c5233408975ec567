/*
 * Builds the picker's categories from the included name lists, searches them and puts skin tones
 * on names. buildCategories passes most lists one after another through a single Placement, which
 * drops names the tables do not know and emoji an earlier list has claimed, so the sequence of
 * those calls is part of the result. searchResults walks the built categories and asks matches
 * about each distinct name, and matches falls back on the keyword table. Apart from that table,
 * built once and kept, nothing here holds state between calls.
 */
#include "state/messages/emoji_picker.h"

#include "state/messages/emoji_tables.h"

#include <QSet>

namespace {

#include "emoji/picker_lists.inc"

// The array is taken by reference so that its length N is known for the reserve. Each bare name
// gets its colons here, "fire" to ":fire:", the form in which the tables are keyed.
template <size_t N>
QStringList names(const char *const (&list)[N])
{
    QStringList out;
    out.reserve(int(N));
    for (const char *n : list)
        out.append(u':' + QString::fromUtf8(n) + u':');
    return out;
}

// The same wrapping for names written out in the code. Its result does not go through Placement,
// so the names are neither looked up nor claimed.
QStringList plain(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out.append(u':' + QString::fromUtf8(n) + u':');
    return out;
}

// One call's bookkeeping: the names and the emoji codes already placed.
class Placement
{
public:
    // Keeps the names found in any of the three tables, primary first, whose name and emoji are
    // both still free, and claims them. Two different names with the same code count as one emoji:
    // the first stays, the second is dropped.
    QStringList anyOnce(const QStringList &list)
    {
        QStringList out;
        for (const QString &n : list) {
            const QString key = n.toLower();
            std::optional<QString> code = EmojiTables::primaryValue(key);
            if (!code)
                code = EmojiTables::legacyValue(key);
            if (!code)
                code = EmojiTables::extendedValue(key);
            if (!code || m_names.contains(key))
                continue;
            const QString c = code->toLower();
            // Codes may be joined by "_" or "-". With "0023-20e3" already claimed, "0023_20e3" is
            // caught through its dashed form.
            QString dashed = c;
            dashed.replace(u'_', u'-');
            if (m_codes.contains(c) || m_codes.contains(dashed))
                continue;
            place(key, c);
            // The name goes out in the list's own spelling; only the bookkeeping uses the
            // lower-cased key.
            out.append(n);
        }
        return out;
    }

    // As anyOnce, but a name that only the legacy or extended table knows is dropped. It claims
    // nothing then, so a later anyOnce list can still take it.
    QStringList primaryOnce(const QStringList &list)
    {
        QStringList out;
        for (const QString &n : list) {
            const QString key = n.toLower();
            const std::optional<QString> code = EmojiTables::primaryValue(key);
            if (!code || m_names.contains(key))
                continue;
            const QString c = code->toLower();
            if (m_codes.contains(c))
                continue;
            place(key, c);
            out.append(n);
        }
        return out;
    }

    // Drops unknown names only. Being static it neither reads nor writes the claims, so an emoji
    // listed here may also stand in another category.
    static QStringList known(const QStringList &list)
    {
        QStringList out;
        for (const QString &n : list) {
            if (EmojiTables::primaryValue(n) || EmojiTables::legacyValue(n) ||
                EmojiTables::extendedValue(n))
                out.append(n);
        }
        return out;
    }

private:
    // Claims the name and both spellings of its code: "1f44d_1f3fb" is stored along with
    // "1f44d-1f3fb", so a later list meets it under either.
    void place(const QString &key, const QString &code)
    {
        m_names.insert(key);
        QString dashed = code;
        dashed.replace(u'_', u'-');
        m_codes.insert(code);
        m_codes.insert(dashed);
    }

    QSet<QString> m_names;
    QSet<QString> m_codes;
};

// Colons go before the trim, so the spaces inside ": Fire :" end up outside and are cut too,
// leaving "fire".
QString normalised(const QString &query)
{
    return QString(query).toLower().remove(u':').trimmed();
}

} // namespace

namespace EmojiPicker {

Categories buildCategories()
{
    // One Placement serves the whole call. A fresh one per list would let the same emoji into
    // several categories.
    Placement p;
    // The order of filtering decides every conflict.
    const QStringList halloween = p.anyOnce(names(kHalloween));
    const QStringList demonios = p.anyOnce(names(kDemonios));
    // The lists from here to nuevos accept primary names only and come after Halloween and
    // Demonios, which keep whatever they share with them.
    const QStringList felices = p.primaryOnce(names(kCarasFelices));
    const QStringList tristes = p.primaryOnce(names(kCarasTristes));
    const QStringList expresivas = p.primaryOnce(names(kCarasExpresivas));
    const QStringList gatos = p.primaryOnce(names(kGatos));
    QStringList gestos = p.primaryOnce(names(kGestos));
    QStringList corazones = p.primaryOnce(names(kCorazones));
    const QStringList celebracion = p.primaryOnce(names(kCelebracion));
    const QStringList naturaleza = p.primaryOnce(names(kNaturaleza));
    QStringList animales = p.primaryOnce(names(kAnimales));
    QStringList comida = p.primaryOnce(names(kComida));
    const QStringList deportes = p.primaryOnce(names(kDeportes));
    const QStringList transporte = p.primaryOnce(names(kTransporte));
    const QStringList musica = p.primaryOnce(names(kMusica));
    QStringList objetos = p.primaryOnce(names(kObjetos));
    const QStringList zodiaco = p.primaryOnce(names(kZodiaco));
    QStringList simbolos = p.primaryOnce(names(kSimbolos));
    const QStringList zumbo = p.primaryOnce(names(kZumbo));
    const QStringList bacteria = p.primaryOnce(names(kBacteria));
    const QStringList pumuckl = p.primaryOnce(names(kPumuckl));
    QStringList banderas = p.primaryOnce(names(kBanderas));
    const QStringList &literal = EmojiTables::primaryLiteralNames();
    // The last 181 literal names of the primary table, less those already claimed above. With 500
    // names the tail starts at index 319; with fewer than 181 the max keeps the start at 0 and the
    // whole list is taken. Names added at the end of the table's literal part therefore shift this
    // window.
    const QStringList nuevos = p.primaryOnce(literal.mid(std::max(0, int(literal.size()) - 181)));

    // The extended lists run after every primary list, so they only add emoji that are still free.
    // Moving one up would take emoji away from the categories above.
    animales += p.anyOnce(names(kExtAnimales));
    comida += p.anyOnce(names(kExtComida));
    objetos += p.anyOnce(names(kExtObjetos));
    simbolos += p.anyOnce(names(kExtSimbolos));
    banderas += p.anyOnce(names(kExtBanderas));
    const QStringList gente = p.anyOnce(names(kExtGente));
    const QStringList actividades = p.anyOnce(names(kExtActividades));
    const QStringList viajes = p.anyOnce(names(kExtViajes));
    const QStringList caras = p.anyOnce(names(kLegacyFaces) + names(kExtCaras));

    // Appended past Placement: these stay even when their emoji was claimed elsewhere or the list
    // already holds the name. searchResults removes repeated names itself.
    gestos += plain({"thumbsup", "thumbsdown", "ok_hand", "wave", "clap", "pray", "point_up",
                     "point_down", "point_left", "point_right", "raised_hands", "muscle", "fist",
                     "v"});
    corazones += plain({"heart", "broken_heart", "two_hearts", "sparkling_heart", "heartbeat",
                        "heartpulse", "revolving_hearts", "cupid", "yellow_heart", "green_heart",
                        "blue_heart", "purple_heart"});

    // This is the order of display, separate from the order of claiming above: Demonios claims
    // second but is shown sixth. The seasonal lists go through known and Otros is taken
    // unfiltered, so both may repeat emoji of other categories.
    return {
        {QStringLiteral("🎃 Halloween"), halloween},
        {QStringLiteral("Caras Felices"), felices},
        {QStringLiteral("Nuevos animados"), nuevos},
        {QStringLiteral("Caras Tristes"), tristes},
        {QStringLiteral("Caras Expresivas"), expresivas},
        {QStringLiteral("Demonios"), demonios},
        {QStringLiteral("Gatos"), gatos},
        {QStringLiteral("Gestos"), gestos},
        {QStringLiteral("Corazones"), corazones},
        {QStringLiteral("Celebración"), celebracion},
        {QStringLiteral("🎄 Navidad"), Placement::known(names(kNavidad))},
        {QStringLiteral("🎆 Año Nuevo"), Placement::known(names(kAnoNuevo))},
        {QStringLiteral("👑 Reyes"), Placement::known(names(kReyes))},
        {QStringLiteral("💘 San Valentín"), Placement::known(names(kSanValentin))},
        {QStringLiteral("🎭 Carnaval"), Placement::known(names(kCarnaval))},
        {QStringLiteral("🐣 Pascua"), Placement::known(names(kPascua))},
        {QStringLiteral("☀️ Verano"), Placement::known(names(kVerano))},
        {QStringLiteral("Naturaleza"), naturaleza},
        {QStringLiteral("Animales"), animales},
        {QStringLiteral("Comida"), comida},
        {QStringLiteral("Deportes"), deportes},
        {QStringLiteral("Transporte"), transporte},
        {QStringLiteral("Música"), musica},
        {QStringLiteral("Objetos"), objetos},
        {QStringLiteral("Zodíaco"), zodiaco},
        {QStringLiteral("Símbolos"), simbolos},
        {QStringLiteral("Zumbo"), zumbo},
        {QStringLiteral("Bacteria"), bacteria},
        {QStringLiteral("Pumuckl"), pumuckl},
        {QStringLiteral("Banderas"), banderas},
        {QStringLiteral("Gente"), gente},
        {QStringLiteral("Actividades"), actividades},
        {QStringLiteral("Viajes y lugares"), viajes},
        {QStringLiteral("Caras"), caras},
        {QStringLiteral("Otros"), names(kOtros)},
        {QStringLiteral("Especial"), {QStringLiteral(":llorando:")}},
    };
}

const QList<QPair<QString, QString>> &keywordTable()
{
    static const QList<QPair<QString, QString>> table = [] {
        QList<QPair<QString, QString>> t;
        // Adds one row per word, so "skull" gives three rows, all pointing to ":skull:". Names
        // must be written in lower case, because matches compares them with a lower-cased short
        // name.
        auto add = [&t](const char *name, std::initializer_list<const char *> words) {
            for (const char *w : words)
                t.append({QString::fromUtf8(w), u':' + QString::fromUtf8(name) + u':'});
        };
        add("imp_smile", {"diablo", "demonio", "demon", "devil"});
        add("imp_frown", {"diablito", "malvado"});
        add("japanese_goblin", {"duende"});
        add("ogre", {"grosero"});
        add("skull", {"calavera", "muerte", "death"});
        add("skull_and_crossbones", {"craneo", "huesos"});
        add("ghost", {"fantasma"});
        add("jack_o_lantern", {"calabaza", "halloween"});
        add("bat", {"murcielago"});
        add("vampire", {"vampiro"});
        add("zombie", {"zombie"});
        add("mage", {"bruja"});
        add("crystal_ball", {"magia", "bola_magica"});
        add("broom", {"escoba"});
        add("spider", {"arana", "telarana"});
        add("owl", {"buho"});
        add("derelict_house", {"casa_embrujada"});
        // Accents are not folded in a search, so the two spellings need a row each.
        add("headstone", {"lápida", "lapida"});
        add("disguise", {"disfraz"});
        add("clown", {"payaso"});
        add("top_hat", {"sombrero_magico"});
        add("alien", {"extraterrestre", "ovni"});
        add("alien_monster", {"monstruo"});
        add("fire", {"fuego"});
        add("red_heart", {"amor", "corazon"});
        add("rofl", {"risa", "jaja"});
        add("loudly_crying", {"llorar", "triste"});
        add("kissing_heart", {"beso"});
        add("star", {"estrella"});
        add("thumbsup", {"arriba"});
        add("ok", {"ok"});
        return t;
    }();
    return table;
}

// The query must be part of the name or keyword, not the other way round: "diab" finds
// ":imp_smile:" through "diablo" and ":imp_frown:" through "diablito", while "calabazas" does not
// match the keyword "calabaza".
bool matches(const QString &shortName, const QString &query)
{
    const QString q = normalised(query);
    if (q.isEmpty())
        return true;
    const QString n = shortName.toLower();
    if (n.contains(q))
        return true;
    for (const auto &[keyword, name] : keywordTable()) {
        if (name == n && keyword.contains(q))
            return true;
    }
    return false;
}

QString withSkinTone(const QString &shortName, int tone)
{
    // The size test rejects a lone ":", which both starts and ends with a colon.
    if (tone < 1 || tone > 5 || shortName.size() < 2 || !shortName.startsWith(u':') ||
        !shortName.endsWith(u':'))
        return shortName;
    // Drops the closing colon and puts it back after the suffix: ":wave:" with tone 3 becomes
    // ":wave_tone3:". Only the primary table is asked whether that name exists.
    const QString toned = shortName.chopped(1) + QStringLiteral("_tone") + QString::number(tone) +
                          u':';
    return EmojiTables::primaryValue(toned) ? toned : shortName;
}

QStringList searchResults(const Categories &categories, const QString &query)
{
    QStringList out;
    QSet<QString> seen;
    for (const auto &[title, list] : categories) {
        for (const QString &name : list) {
            if (seen.contains(name))
                continue;
            // Marked as seen before the match, so a name that fails is not tested again in a later
            // category; each test may scan the whole keyword table.
            seen.insert(name);
            if (matches(name, query))
                out.append(name);
        }
    }
    return out;
}

QString toneModifier(int tone)
{
    if (tone < 1 || tone > 5)
        return {};
    // The five modifiers are consecutive, U+1F3FB for tone 1 to U+1F3FF for tone 5. The base
    // itself, U+1F3FA, is another character, which is why tone 0 has to be turned away above.
    const char32_t c = char32_t(0x1F3FA + tone);
    return QString::fromUcs4(&c, 1);
}

} // namespace EmojiPicker
