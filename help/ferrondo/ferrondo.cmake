# Ferrondo's values for the pages common to both converters.
set(PROGRAMA "Ferrondo")
set(PROGRAMA_MIN "ferrondo")
set(VERSION "para QV13 V-1.1")
set(SISTEMA "Gestión Aula")
set(AYUDA "GESTIONAULA")
set(RAIZ "datosGHC")
set(ARCHIVO_EJEMPLO "centro.xml")
set(FALTA_ENTRADA "falta el archivo XML de entrada")
set(INFORME_EJEMPLO [=[ASIGNOMT: 25 registros escritos
PROFT: 25 registros escritos
AULAT: 24 registros escritos
GRUPOST: 12 registros escritos
ASIGT: 180 registros escritos
DIASHORAST: 30 registros escritos]=])
set(TABLAS_EXPORTADAS [=[
<tr><td>ASIGNOMT</td><td>materias y tareas</td></tr>
<tr><td>PROFT</td><td>profesores</td></tr>
<tr><td>AULAT</td><td>aulas, las del centro y las genéricas</td></tr>
<tr><td>GRUPOST</td><td>grupos de alumnos</td></tr>
<tr><td>ASIGT</td><td>carga lectiva: cada sesión de una materia con su profesor y su grupo</td></tr>
<tr><td>DIASHORAST</td><td>el marco horario: días y tramos de la semana</td></tr>]=])
set(MENSAJES_PROPIOS [=[
<tr id="no-existe-xml">
<td><span class="mensaje">No existe archivo XML.</span></td>
<td>Al importar, el archivo elegido ya no existe; o Ferrondo lo inició Quorvel y se canceló el
cuadro de diálogo.</td>
<td>Vuelva a importar y elija el archivo de Gestión Aula del que partió la exportación.</td></tr>
<tr id="no-es-gestion-aula">
<td><span class="mensaje">El archivo XML no es de Gestión Aula: su raíz no es datosGHC</span></td>
<td>Al importar se ha elegido un archivo XML de otro programa (por ejemplo, uno de SIGAD).
No se escribe nada.</td>
<td>Elija el archivo de Gestión Aula, cuyo elemento raíz es <code>datosGHC</code>.</td></tr>]=])
# Warnings at the end of a run that only this converter gives.
set(AVISOS_PROPIOS [=[
<tr id="marco-distinto">
<td><span class="mensaje">Atención: los tramos vuelven con el marco horario «…» de DIASHORAST, y el primer
marco de «…» es «…»: Gestión Aula no encontraría ese marco.</span></td>
<td>Al importar, el archivo elegido no tiene como primer marco horario el que se exportó a
Quorvel: es otro archivo, o los marcos se crearon de nuevo en Gestión Aula después de
exportar. El resultado se escribe, pero sus tramos nombran un marco que el archivo no tiene.</td>
<td>Importe de nuevo eligiendo el archivo que exportó a Quorvel; si los marcos cambiaron,
exporte de nuevo, calcule el horario en Quorvel e importe.</td></tr>
<tr id="profesor-repetido">
<td><span class="mensaje">profesor nº … (línea …): su nombre «…» es también el del registro … de PROFT,
y las sesiones que lo nombran irán a aquel.</span></td>
<td>Dos profesores del archivo tienen el mismo nombre corto (o dos grupos el mismo nombre:
<span class="mensaje">grupo nº … (línea …): su nombre «…» es también el del registro … de
GRUPOST, …</span>). Los dos se exportan, pero las sesiones nombran a su profesor y a su grupo por
ese nombre y no pueden distinguirlos: irán todas al primero.</td>
<td>Dé a cada profesor y a cada grupo un nombre distinto en Gestión Aula y vuelva a exportar.</td></tr>
<tr id="sesion-repetida">
<td><span class="mensaje">sesion nº … (línea …, sesión …): su identificador es también el de la sesion
nº …, y Gestión Aula recibirá sus horas como de aquella.</span></td>
<td>Dos sesiones del archivo tienen el mismo identificador. Las dos se exportan y Quorvel las
coloca, pero al importar el horario Gestión Aula no podrá distinguirlas.</td>
<td>Corrija el identificador en Gestión Aula (o genere de nuevo el archivo) y vuelva a exportar.</td></tr>
<tr id="sesion-misma-materia">
<td><span class="mensaje">sesion nº … (línea …, sesión …): su materia, su grupo y su profesor son los
de la sesion nº …, y Gestión Aula recibirá las horas de las dos como de aquella.</span></td>
<td>Dos sesiones del archivo tienen la misma materia, el mismo grupo y el mismo profesor. Quorvel
las coloca, pero el horario vuelve a Gestión Aula buscando la sesión por esos tres datos: todas
sus horas irán a la primera.</td>
<td>Si son de verdad una sola clase, únalas en Gestión Aula; si no, compruebe el horario
importado de las dos.</td></tr>
<tr id="aula-nombre">
<td><span class="mensaje">aula nº … (línea …): su nombre «…» no cabe en los 80 caracteres de AULAT, y
el horario volverá a Gestión Aula con otro nombre de aula, que no reconocerá.</span></td>
<td>El horario vuelve a Gestión Aula nombrando cada aula por el nombre que guarda la tabla AULAT.
Un nombre de más de 80 caracteres, o con caracteres que las tablas no guardan (fuera de
Windows-1252), vuelve cambiado.</td>
<td>Acorte el nombre del aula, o cambie esos caracteres, en Gestión Aula y vuelva a exportar.</td></tr>
<tr id="varios-marcos">
<td><span class="mensaje">Atención: el archivo tiene … marcos horarios; Quorvel recibe los tramos
de todos como una sola semana, y el horario vuelve a Gestión Aula con el marco del primero.</span></td>
<td>La exportación ha terminado. Quorvel trabaja con una sola semana de tramos, y al importar cada
tramo del horario se escribe con el identificador del primer marco horario del archivo.</td>
<td>Si los marcos son horarios distintos (mañana y tarde, por ejemplo), exporte un archivo con un
solo marco, o compruebe en Gestión Aula el horario importado.</td></tr>
<tr id="ya-tenia-horario">
<td><span class="mensaje">Atención: «…» ya tenía un horario (… colocaciones), que el resultado
conserva junto al nuevo</span></td>
<td>La importación ha terminado, pero el archivo elegido ya llevaba un horario, y el resultado
lleva los dos. Lo más frecuente es haber elegido el resultado de una importación anterior
(<code>ResultadoQuorvel…</code>) en lugar del archivo que se exportó a Quorvel.</td>
<td>Importe de nuevo eligiendo el archivo que exportó a Quorvel, o quite el horario antiguo en
Gestión Aula antes de exportar.</td></tr>]=])
set(OMITIDOS [=[
<tr><td><span class="mensaje">materia nº 7 (línea 12): la materia «Lengua» está repetida</span><br>
<span class="mensaje">tarea nº 3 (línea 20): la tarea «Guardia» está repetida</span></td>
<td>Una materia o tarea cuyo texto ya había aparecido antes (sin distinguir mayúsculas de
minúsculas) no se vuelve a escribir: Quorvel la conoce por el código de la primera.
Una tarea con el mismo texto que una materia cuenta también como repetida.</td></tr>
<tr><td><span class="mensaje">sesion nº 5 (línea 140, sesión 12): la materia «Latín» no está en ASIGNOMT</span></td>
<td>Una sesión del horario nombra una materia que no figura en la lista de materias del
archivo. La sesión no pasa a ASIGT; corrija la materia en Gestión Aula y vuelva a exportar.</td></tr>
<tr><td><span class="mensaje">la colocación nº 15 de SOLUC: Quorvel no la colocó (día 0).</span></td>
<td>Al importar, una sesión que Quorvel dejó sin colocar (su día es 0, o está en blanco) no
se escribe: Gestión Aula no recibe ese tramo.</td></tr>
<tr><td><span class="mensaje">la colocación nº 15 de SOLUC: el día 8, hora 1, no es ningún tramo de DIASHORAST.</span></td>
<td>Al importar, una colocación está en un día y una hora que no son ningún tramo de los que
se exportaron a Quorvel: SOLUC está dañada o se editó a mano, o se exportó otro centro
después de calcular el horario. No se escribe, pues Gestión Aula no tiene ese tramo. Vuelva
a calcular el horario en Quorvel e importe de nuevo.</td></tr>]=])
include(${CMAKE_CURRENT_LIST_DIR}/../comun/comun.cmake)
