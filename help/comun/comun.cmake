# What every page of both converters' help shares. Each converter's file sets its own values
# and then includes this one.
set(CABEZA [=[<meta http-equiv="Content-Type" content="text/html; charset=windows-1252">
<meta http-equiv="X-UA-Compatible" content="IE=edge">
<meta name="viewport" content="width=device-width, initial-scale=1">
<link rel="stylesheet" href="ayuda.css">]=])
set(NAVEGACION [=[<nav class="navegacion" aria-label="Navegación">
<a href="index.html">Contenido</a> ·
<a href="principal.html">La ventana</a> ·
<a href="exportar.html">Exportar</a> ·
<a href="importar.html">Importar</a> ·
<a href="mensajes.html">Mensajes</a> ·
<a href="glosario.html">Glosario</a>
</nav>]=])
set(PIE [=[<footer class="pie">@PROGRAMA@ @VERSION@ · Ayuda de @PROGRAMA@ (@AYUDA@.chm)</footer>]=])
